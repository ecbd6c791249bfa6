#!/usr/bin/env bash
# Installs the dependencies, builds, and runs every check: the tests (plain and under
# AddressSanitizer + UndefinedBehaviorSanitizer), the format check, the Debian package (built and
# checked; installed system-wide only with CI=true or VESMAR_INSTALL_PACKAGE=1) and a bounded fuzz
# run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
scripts/deps.sh test
jobs=$(nproc)

echo "== format check"
git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

echo "== build and test (g++)"
cmake -S . -B build/release -G Ninja -DVESMAR_WERROR=ON -DCMAKE_CXX_COMPILER=g++
cmake --build build/release -j "$jobs"
(cd build/release && ctest --output-on-failure -j "$jobs" --timeout 300)

echo "== Windows: cross-build, and the tests under wine"
# Compared with the Linux build above. As root, wine runs as an unprivileged user
# (scripts/wine-run.sh), which must be able to read the build tree.
VESMAR_LINUX_BUILD_DIR=build/release scripts/build-windows.sh
if [ "$(id -u)" -eq 0 ]; then chmod -R a+rX build/windows; fi
# A private display with a window manager for the tests that open windows.
displayfd=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$displayfd" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do [ -s "$displayfd" ] && break; sleep 0.1; done
display=:$(head -n1 "$displayfd")
rm -f "$displayfd"
DISPLAY=$display openbox >/dev/null 2>&1 &
openbox=$!
status=0
(cd build/windows && DISPLAY=$display ctest --output-on-failure -j "$jobs" --timeout 300) ||
  status=$?
kill "$openbox" "$xvfb" 2>/dev/null || true
[ "$status" -eq 0 ]

echo "== Debian package: build and check"
rm -f build/release/vesmar_*.deb
(cd build/release && cpack -G DEB)
deb=$(ls "$root"/build/release/vesmar_*_amd64.deb)
lintian --fail-on error "$deb"
# The package's files as they would land, checked where they are unpacked.
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
"$unpacked"/usr/bin/vesmar --version
"$unpacked"/usr/bin/vesmar-report --version
desktop-file-validate "$unpacked"/usr/share/applications/vesmar.desktop
appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.metainfo.xml
# Installed system-wide only in CI or when asked: on a developer's machine the package would
# replace their own copy of Vesmar.
if [ "${CI:-}" = true ] || [ "${VESMAR_INSTALL_PACKAGE:-}" = 1 ]; then
  echo "== Debian package: install"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb"
  /usr/bin/vesmar --version
  /usr/bin/vesmar-report --version
  desktop-file-validate /usr/share/applications/vesmar.desktop
  appstreamcli validate --no-net "$(dpkg -L vesmar | grep "/metainfo/.*\.metainfo\.xml$")"
fi
for page in build/release/packaging/man/*.1; do
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "$page: $warnings" >&2
    exit 1
  fi
done

echo "== the core and vesmar-report build with Qt, D-Bus and Wayland out of sight"
# A machine without the desktop's development packages must still build the core and the report
# program: CMake is told those packages are absent, and pkg-config finds nothing.
PKG_CONFIG_LIBDIR=/nonexistent cmake -S . -B build/core -G Ninja -DVESMAR_WERROR=ON \
  -DCMAKE_CXX_COMPILER=g++ -DVESMAR_BUILD_APP=OFF -DVESMAR_BUILD_TESTS=OFF -DVESMAR_BUILD_BENCH=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON >/dev/null
cmake --build build/core -j "$jobs"
if ldd build/core/cli/vesmar-report | grep -E 'Qt6|xcb|wayland|dbus'; then
  echo "vesmar-report of the core build links a desktop library" >&2
  exit 1
fi

echo "== build and test (clang++, AddressSanitizer + UndefinedBehaviorSanitizer)"
cmake -S . -B build/asan -G Ninja -DVESMAR_WERROR=ON -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DVESMAR_SANITIZE=ON -DVESMAR_BUILD_BENCH=OFF -DVESMAR_BUILD_APP=OFF -DVESMAR_FUZZ=ON \
  -DVESMAR_BACKEND_X11=ON -DVESMAR_BACKEND_KWIN=ON -DVESMAR_BACKEND_GNOME=ON -DVESMAR_BACKEND_WLROOTS=ON \
  -DVESMAR_LOGIND=ON -DVESMAR_INHIBITORS=ON
cmake --build build/asan -j "$jobs"
(cd build/asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$jobs" --timeout 600)

echo "== fuzz the daily log file reader"
corpus=$(mktemp -d)
cp tests/fuzz/corpus/* "$corpus"/
build/asan/tests/fuzz/daily_log_fuzz -max_total_time="${VESMAR_FUZZ_SECONDS:-60}" \
  -rss_limit_mb=2048 "$corpus"
rm -rf "$corpus"

echo "== fuzz the timeline file reader"
corpus=$(mktemp -d)
cp tests/fuzz/timeline-corpus/* "$corpus"/
build/asan/tests/fuzz/timeline_fuzz -max_total_time="${VESMAR_FUZZ_SECONDS:-60}" \
  -rss_limit_mb=2048 "$corpus"
rm -rf "$corpus"
echo "== all checks passed"
