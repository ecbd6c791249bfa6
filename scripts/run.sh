#!/usr/bin/env bash
# Installs what building and running Vesmar needs and is missing (nothing the tests alone use),
# builds Vesmar and starts it. Without a display it says so and starts it on a virtual one (Xvfb
# with the openbox window manager) instead of failing.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  scripts/deps.sh run
else
  scripts/deps.sh headless
fi
cmake -S . -B build/run -G Ninja -DVESMAR_BUILD_TESTS=OFF -DVESMAR_BUILD_BENCH=OFF >/dev/null
cmake --build build/run --target vesmar

if [ "$(id -u)" -eq 0 ] && [ -z "${QTWEBENGINE_DISABLE_SANDBOX:-}" ]; then
  echo "Vesmar shows its reports with Qt WebEngine, whose sandbox does not run as root." >&2
  echo "Start it as a normal user, or accept running without the sandbox with:" >&2
  echo "  QTWEBENGINE_DISABLE_SANDBOX=1 $0" >&2
  exit 1
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/run/app/vesmar
fi

echo "No display (\$DISPLAY is not set): starting Vesmar on a virtual display (Xvfb + openbox)."
displayfile=$(mktemp)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -f "$displayfile"
}
trap cleanup EXIT INT TERM
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$displayfile" ] && break
  sleep 0.1
done
if [ ! -s "$displayfile" ]; then
  echo "Xvfb did not start." >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$displayfile")"
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
echo "Vesmar records on virtual display $DISPLAY; its files go to ~/Documents/Vesmar/Log/."
echo "Look at it with a VNC server on that display (e.g. x11vnc -display $DISPLAY); Ctrl+C ends it."
status=0
build/run/app/vesmar || status=$?
exit "$status"
