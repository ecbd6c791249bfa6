# Cross-building the Windows programs on Debian with mingw-w64 (64-bit, the POSIX thread model
# that std::thread needs):
#   cmake -S . -B build/windows -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The tests run under wine through scripts/wine-run.sh, which ctest puts before each test program.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VESMAR_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${VESMAR_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VESMAR_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VESMAR_MINGW_PREFIX}-windres)

# Libraries and headers come from the mingw-w64 tree only; programs (code generators, tools) from
# the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${VESMAR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# At -O3, GCC 12 warns of restrict and uninitialised uses inside its own library headers that
# are not there; -O2 does not, so a -Werror build stays possible.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of a Release build")
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of a Release build")

# The programs carry their C and C++ runtimes inside, so an installed copy needs no DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The test programs run under wine; ctest and the test discovery put this in front of them.
get_filename_component(VESMAR_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VESMAR_SOURCE_ROOT}/scripts/wine-run.sh)
