#!/usr/bin/env bash
# The Debian 12 packages Vesmar needs, each named once, by what it is needed for; installs those
# of the groups asked for that are missing (with sudo when not root).
#
#   scripts/deps.sh run        building and running Vesmar (scripts/run.sh)
#   scripts/deps.sh headless   run, plus the virtual display run.sh starts where there is none
#   scripts/deps.sh test       everything: run, headless and what the checks use
#                              (scripts/test.sh, CI)
#   scripts/deps.sh windows    cross-building the Windows programs and testing them under wine
#                              (scripts/build-windows.sh)
#   scripts/deps.sh --list GROUP...   prints the packages, one a line, and installs nothing
#   scripts/deps.sh --missing GROUP...   prints those of them that are not installed
#
# apt's own lines go to a log (~/.cache/vesmar/deps.log, or VESMAR_DEPS_LOG): each step prints one
# line, and a step that fails prints the end of the log.
#
# What running needs comes without apt's recommended extras: they are what would bring a second
# desktop or a network manager. The test tools keep theirs, which the desktops the end-to-end
# tests start rely on.
set -euo pipefail

# Building Vesmar.
build=(
  g++ cmake ninja-build pkg-config nlohmann-json3-dev
  libpcre2-dev                   # the skip and hide rules
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-webengine-dev qt6-webchannel-dev
  libqt6opengl6-dev
  libxcb1-dev libxcb-ewmh-dev libxcb-icccm4-dev libxcb-res0-dev libxcb-screensaver0-dev
  libwayland-dev libwayland-bin  # the wlroots protocol
  wayland-protocols              # ext-idle-notify, for idle time on Wayland
  dpkg-dev file                  # cpack -G DEB: the package's library dependencies
)
# Running it, beyond the libraries the build brings.
run=(
  libqt6webenginecore6-bin  # the web engine's helper process
  qt6-wayland               # the window on Wayland
  fonts-liberation2         # the page's Arial, by its metrics
  fonts-nanum               # the options dialog's Korean labels
)
# A display for a machine without one: X server and window manager.
headless=(xvfb openbox)
# The checks: the tests, the format check, the sanitizer and fuzz builds, the Debian package.
test=(
  git clang clang-format libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xauth x11-utils xdotool wmctrl librsvg2-bin
  xterm  # a real COMPOUND_TEXT title in the X11 tests
  dpkg-dev file lintian appstream desktop-file-utils man-db
  # The desktops the Wayland end-to-end tests start headless.
  dbus xwayland x11-xserver-utils sway kwin-wayland
  wtype foot  # input from a virtual keyboard, and a small window, on sway
  gnome-shell python3-dbusmock gjs libglib2.0-bin
  syncthing  # the real sync engine of the two-machine end-to-end test
)
# The Windows programs, cross-built with mingw-w64 and tested under wine.
windows=(
  cmake ninja-build
  g++-mingw-w64-x86-64-posix  # the POSIX thread model, for std::thread
  googletest                  # GoogleTest's sources, built for Windows
  nlohmann-json3-dev          # headers only, for the report's tests
  wine wine64 fonts-wine
  acl                         # lets the unprivileged wine user reach the build tree
  xvfb openbox                # the tests that open windows
  xdotool x11-utils           # moving the focus and clicking in them, waiting for openbox
  fonts-nanum                 # Korean text in their windows
  jq                          # reading vesmar-report's JSON in the tests
  nsis                        # the installer
)

list=0
case ${1:-} in
--list) list=1 && shift ;;
--missing) list=2 && shift ;;
esac
[ $# -gt 0 ] || set -- test
lean=()
full=()
for group in "$@"; do
  case $group in
  run) lean+=("${build[@]}" "${run[@]}") ;;
  headless) lean+=("${build[@]}" "${run[@]}" "${headless[@]}") ;;
  test)
    lean+=("${build[@]}" "${run[@]}" "${headless[@]}")
    full+=("${test[@]}")
    ;;
  windows) lean+=("${windows[@]}") ;;
  *)
    echo "usage: $0 [--list|--missing] run|headless|test|windows..." >&2
    exit 2
    ;;
  esac
done
if [ "$list" = 1 ]; then
  printf '%s\n' "${lean[@]}" "${full[@]}" | sort -u
  exit 0
fi

missing() {  # prints those of its arguments that are not installed
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || echo "$p"
  done
}
mapfile -t missing_lean < <(missing "${lean[@]}" | sort -u)
mapfile -t missing_full < <(missing "${full[@]}" | sort -u)
if [ "$list" = 2 ]; then
  printf '%s\n' "${missing_lean[@]}" "${missing_full[@]}" | sed '/^$/d' | sort -u
  exit 0
fi
[ ${#missing_lean[@]} -gt 0 ] || [ ${#missing_full[@]} -gt 0 ] || exit 0

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  SUDO=(sudo)
  # Asked once, before the steps whose output goes to the log.
  sudo -n true 2>/dev/null || sudo -v -p "Installing packages needs sudo; password for %u: "
fi
apt=("${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -o Dpkg::Use-Pty=0)
# apt's and dpkg's own lines (a thousand and more on a fresh machine) go to a log; each step says
# one line here, and a step that fails shows the end of the log.
log=${VESMAR_DEPS_LOG:-${XDG_CACHE_HOME:-$HOME/.cache}/vesmar/deps.log}
mkdir -p "$(dirname "$log")"
: >"$log"
step() {  # step WHAT COMMAND...: runs the command with its output in the log
  local what=$1
  shift
  echo "$what (log: $log)"
  if ! "$@" >>"$log" 2>&1; then
    echo "Failed: $what. The end of $log:" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
}
step "Updating the package lists" "${apt[@]}" update
if [ ${#missing_lean[@]} -gt 0 ]; then
  step "Installing ${#missing_lean[@]} packages and what they need ($*)" \
    "${apt[@]}" install -y --no-install-recommends "${missing_lean[@]}"
fi
if [ ${#missing_full[@]} -gt 0 ]; then
  step "Installing ${#missing_full[@]} packages and what they need, for the checks" \
    "${apt[@]}" install -y "${missing_full[@]}"
fi
