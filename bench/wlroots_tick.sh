#!/usr/bin/env bash
# Runs sampler_wlroots_bench inside a headless sway holding 20 foot windows, once with the focus
# on a window whose app_id names a running process (foot) and once on one whose app_id names
# nothing (the name then comes from the cached app_id). Usage: bench/wlroots_tick.sh BUILD_DIR
# [benchmark options...]
set -euo pipefail
bench=$(realpath "$1/bench/sampler_wlroots_bench")
shift
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vesmar-wlroots-bench.XXXXXX")
chmod 755 "$scratch"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT

mkdir "$scratch/run" "$scratch/client-run"
chown 65534:65534 "$scratch/run"
chmod 700 "$scratch/run" "$scratch/client-run"
printf 'output HEADLESS-1 resolution 1280x800\n' >"$scratch/sway.conf"
chmod 644 "$scratch/sway.conf"
env -i PATH="$PATH" HOME="$scratch" XDG_RUNTIME_DIR="$scratch/run" WLR_BACKENDS=headless \
  WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  setpriv --reuid=65534 --regid=65534 --clear-groups sway -c "$scratch/sway.conf" \
  >"$scratch/sway.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  ipc=$(find "$scratch/run" -maxdepth 1 -name 'sway-ipc.*.sock' | head -n1)
  [ -n "$ipc" ] && break
  sleep 0.1
done
wayland="$scratch/run/wayland-1"
client=(env XDG_RUNTIME_DIR="$scratch/client-run" WAYLAND_DISPLAY="$wayland")
for i in $(seq 18); do
  "${client[@]}" foot -a "background$i" -T "Background window $i" sleep 600 >/dev/null 2>&1 &
  pids+=($!)
done
"${client[@]}" foot -T "Document.txt - Editor" sleep 600 >/dev/null 2>&1 &
pids+=($!)
"${client[@]}" foot -a org.example.Unmapped -T "Unmapped" sleep 600 >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  [ "$(swaymsg -s "$ipc" -t get_tree -r | grep -c '"app_id"')" -ge 20 ] && break
  sleep 0.2
done

echo "== focus on foot (app_id names a running process)"
swaymsg -s "$ipc" '[title="Document.txt"] focus' >/dev/null
"${client[@]}" "$bench" "$@"
echo "== focus on org.example.Unmapped (no process, no desktop entry)"
swaymsg -s "$ipc" '[app_id="org.example.Unmapped"] focus' >/dev/null
"${client[@]}" "$bench" --benchmark_filter=BM_SampleTick "$@"
