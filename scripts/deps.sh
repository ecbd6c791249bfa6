#!/usr/bin/env bash
# Installs what Vesmar needs to build, test and run on Debian 12.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
packages=(
  build-essential cmake ninja-build pkg-config clang clang-format libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-webengine-dev qt6-webchannel-dev
  libqt6opengl6-dev
  libxcb1-dev libxcb-ewmh-dev libxcb-icccm4-dev libxcb-res0-dev libxcb-screensaver0-dev
  xvfb xauth openbox x11-utils x11-xserver-utils xdotool wmctrl librsvg2-bin fonts-nanum
  xterm  # a real COMPOUND_TEXT title in the X11 tests
  qt6-wayland libwayland-dev libwayland-bin  # the window on Wayland; the wlroots protocol
  lintian appstream desktop-file-utils man-db fonts-liberation2  # the Debian package, checked
  # The desktops the Wayland end-to-end tests start headless.
  dbus xwayland x11-xserver-utils sway kwin-wayland
  gnome-shell python3-dbusmock gjs libglib2.0-bin
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
fi
