# Fails when a source file includes what its layer must not see. Run by ctest (layer_includes):
#   cmake -DROOT=<source tree> -P cmake/CheckLayerIncludes.cmake
# Includes are written "layer/File.h" from the tree's root, so the rule is about the prefix:
#   recording/               recording/, platform/*.h
#   storage/                 storage/, recording/, platform/*.h
#   report/                  report/, storage/, recording/, platform/*.h
#   platform/*.h, *.cpp      platform/*.h: the interfaces name no implementation
#   platform/<folder>/       platform/, and headers generated beside it (no folder)
#   appcore/                 appcore/, report/, storage/, recording/, platform/*.h
#   cli/                     cli/, appcore/, report/, storage/, recording/, platform/*.h
#   app/                     app/, appcore/, report/, storage/, recording/, platform/*.h,
#                            platform/desktop/
#   winapp/                  winapp/, appcore/, report/, storage/, recording/, platform/*.h,
#                            platform/windows/
# "platform/*.h" is a header directly in platform/, not in one of its folders. The core layers,
# appcore/ (the layer the front ends share), cli/ and platform's interfaces also include no Qt,
# X11, Wayland, POSIX or Windows header. The three front ends, cli/ (vesmar-report), app/ and
# winapp/, include nothing of each other, and no layer includes one above it. tests/ and bench/
# may include anything.
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not set")
endif()

set(interfaces "platform/[A-Za-z0-9_]+\\.h")
set(system_headers "<(Q[A-Za-z]|q[a-z]+\\.h|sys/|unistd\\.h|fcntl\\.h|signal\\.h|pwd\\.h|windows\\.h|xcb/|wayland-|dbus/)")

# layer glob, allowed include prefixes (regex alternatives), whether system headers are barred
set(rules
  "recording|recording/|${interfaces}|yes"
  "storage|storage/|recording/|${interfaces}|yes"
  "report|report/|storage/|recording/|${interfaces}|yes"
  "appcore|appcore/|report/|storage/|recording/|${interfaces}|yes"
  "cli|cli/|appcore/|report/|storage/|recording/|${interfaces}|yes"
  "app|app/|appcore/|report/|storage/|recording/|${interfaces}|platform/desktop/|no"
  "winapp|winapp/|appcore/|report/|storage/|recording/|${interfaces}|platform/windows/|no")

set(failures "")
function(check_files files allowed bar_system)
  foreach(file ${files})
    file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]")
    file(RELATIVE_PATH name ${ROOT} ${file})
    foreach(line ${lines})
      if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
        set(target ${CMAKE_MATCH_1})
        if(NOT target MATCHES "^(${allowed})")
          list(APPEND failures "${name}: includes \"${target}\"")
        endif()
      elseif(bar_system AND line MATCHES "#[ \t]*include[ \t]*${system_headers}")
        list(APPEND failures "${name}: includes a system header: ${line}")
      endif()
    endforeach()
  endforeach()
  set(failures ${failures} PARENT_SCOPE)
endfunction()

foreach(rule ${rules})
  string(REPLACE "|" ";" parts "${rule}")
  list(POP_FRONT parts layer)
  list(POP_BACK parts bar)
  list(JOIN parts "|" allowed)
  file(GLOB_RECURSE files ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp)
  set(bar_system FALSE)
  if(bar STREQUAL "yes")
    set(bar_system TRUE)
  endif()
  check_files("${files}" "${allowed}" ${bar_system})
endforeach()

# platform/: the interfaces see only interfaces; the folders see only platform/.
file(GLOB files ${ROOT}/platform/*.h ${ROOT}/platform/*.cpp)
check_files("${files}" "${interfaces}$" TRUE)
file(GLOB_RECURSE files ${ROOT}/platform/*/*.h ${ROOT}/platform/*/*.cpp ${ROOT}/platform/*/*.in)
# A name without a folder is a header generated beside the sources (wayland-scanner).
check_files("${files}" "platform/|[^/]+$" FALSE)

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Includes across the layers' bounds (see docs/architecture.md):\n  ${text}")
endif()
message(STATUS "Every include stays within its layer's bounds")
