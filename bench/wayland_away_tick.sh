#!/usr/bin/env bash
# Runs sampler_wayland_away_bench inside a headless sway with a foot window focused (the day
# cycle's tick through sway's IPC and the wlroots protocol, and the idle source's reading over
# org_kde_kwin_idle), then inside a headless kwin_wayland (the reading over ext_idle_notifier_v1).
# Usage: bench/wayland_away_tick.sh BUILD_DIR [benchmark options...]
set -euo pipefail
bench=$(realpath "$1/bench/sampler_wayland_away_bench")
shift
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vesmar-wayland-away-bench.XXXXXX")
chmod 755 "$scratch"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  "$here/../tests/wayland/sway-session.sh" stop "$scratch/sway" || true
  rm -rf "$scratch"
}
trap cleanup EXIT

"$here/../tests/wayland/sway-session.sh" start "$scratch/sway"
# shellcheck disable=SC1091
. "$scratch/sway/session.env"
mkdir -m 700 "$scratch/client-run"
client=(env XDG_RUNTIME_DIR="$scratch/client-run" WAYLAND_DISPLAY="$WAYLAND_DISPLAY")
"${client[@]}" foot -T "Document.txt - Editor" sleep 600 >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  swaymsg -s "$SWAYSOCK" -t get_tree -r | grep -q '"app_id": "foot"' && break
  sleep 0.2
done
swaymsg -s "$SWAYSOCK" '[app_id="foot"] focus' >/dev/null
echo "== sway 1.7"
"${client[@]}" SWAYSOCK="$SWAYSOCK" "$bench" "$@"

command -v kwin_wayland >/dev/null || { echo "kwin_wayland is not installed"; exit 0; }
echo "== kwin_wayland"
# A copy without Debian's file capability, which a container may not grant.
mkdir -p "$scratch/kwin/bin" "$scratch/kwin/run"
chmod 700 "$scratch/kwin/run"
cp "$(command -v kwin_wayland)" "$scratch/kwin/bin/kwin_wayland"
# The session's command runs as KWin's child; its output goes to a file, shown afterwards.
printf '#!/bin/sh\nexec "%s" --benchmark_filter=BM_IdleRead "$@" >"%s" 2>&1\n' "$bench" \
  "$scratch/kwin/bench.log" >"$scratch/kwin/run.sh"
chmod +x "$scratch/kwin/run.sh"
HOME="$scratch/kwin" XDG_RUNTIME_DIR="$scratch/kwin/run" WAYLAND_DISPLAY=wl-vesmar-bench \
  dbus-run-session -- "$scratch/kwin/bin/kwin_wayland" --virtual --no-lockscreen \
  --no-global-shortcuts --socket wl-vesmar-bench --exit-with-session \
  "$scratch/kwin/run.sh $*" >"$scratch/kwin/kwin.log" 2>&1 || true
cat "$scratch/kwin/bench.log"
