#!/usr/bin/env bash
# Builds the Windows programs on Debian 12 into build/windows/: installs what the cross-build and
# the tests under wine need (scripts/deps.sh windows), configures with the mingw-w64 toolchain
# (cmake/mingw-w64-x86_64.cmake) and builds everything, tests included. Arguments go to CMake's
# configure step; VESMAR_LINUX_BUILD_DIR names a Linux build of the same tree for the tests that
# compare the two. The last line printed is the installer's path.
#
# Run the tests afterwards with: (cd build/windows && ctest)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/deps.sh windows

configure=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
  -DCMAKE_BUILD_TYPE=Release -DVESMAR_WERROR=ON)
if command -v ccache >/dev/null; then configure+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
if [ -n "${VESMAR_LINUX_BUILD_DIR:-}" ]; then
  configure+=(-DVESMAR_LINUX_BUILD_DIR="$(realpath "$VESMAR_LINUX_BUILD_DIR")")
fi
# PCRE2, which the rules are matched with, is built from its checked source.
configure+=(-DVESMAR_PCRE2_SOURCE="$(scripts/fetch-pcre2.sh "$root/build/third-party")")
cmake -S . -B build/windows "${configure[@]}" "$@"
cmake --build build/windows -j "${VESMAR_JOBS:-$(nproc)}"

# The installer, built with the programs (the installer target is part of the build): its path
# is the last line printed.
installer=$(cat build/windows/installer/path.txt)
[ -f "$installer" ] || {
  echo "the build made no installer $installer" >&2
  exit 1
}
echo "$installer"
