#!/usr/bin/env bash
# Runs a command on a private virtual display (Xvfb -displayfd: no fixed display number, no race
# with parallel tests), optionally with a window manager, in a throw-away home so that nothing
# touches the real documents. Usage: run-on-xvfb.sh [--wm] command [args...]
# VESMAR_XVFB_SCREEN sets the screen (1600x1000x24 unless set).
set -euo pipefail
with_wm=0
if [ "${1:-}" = "--wm" ]; then with_wm=1; shift; fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vesmar-test.XXXXXX")
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 "${VESMAR_XVFB_SCREEN:-1600x1000x24}" -nolisten tcp -noreset \
  3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$scratch/display" ] && break
  sleep 0.1
done
if [ ! -s "$scratch/display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$scratch/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$scratch/display")"

export HOME="$scratch/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
export XDG_CACHE_HOME="$HOME/.cache" XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$HOME/Documents" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# The web engine refuses to run as root with its sandbox; tests only.
export QTWEBENGINE_DISABLE_SANDBOX=1
unset SESSION_MANAGER

if [ "$with_wm" = 1 ]; then
  openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
fi

status=0
"$@" || status=$?
exit "$status"
