#!/usr/bin/env bash
# End to end through the generic wlroots backend: a headless sway (its own IPC backend switched
# off with VESMAR_DISABLE_BACKENDS=sway, so the program follows zwlr_foreign_toplevel_manager_v1),
# the real vesmar in it, a native Wayland window and an XWayland window with non-ASCII captions,
# the focus moved between them with swaymsg, then SIGTERM and the day's files read back with
# vesmar-report. With --compositor-dies, sway is ended instead of the program, which must then
# save and end by itself.
# Usage: wlroots_end_to_end.sh VESMAR VESMAR_REPORT TEST_WINDOW [--compositor-dies]
# Exits 77 (skipped) when sway is not installed.
set -euo pipefail
vesmar=$(realpath "$1") report=$(realpath "$2") test_window=$(realpath "$3")
compositor_dies=0
[ "${4:-}" = "--compositor-dies" ] && compositor_dies=1

if ! command -v sway >/dev/null || ! command -v swaymsg >/dev/null; then
  echo "sway is not installed: skipped"
  exit 77
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vesmar-wlroots.XXXXXX")
chmod 755 "$scratch"
pids=()
cleanup() {
  local status=$?
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
    for log in sway vesmar native xwayland; do
      [ -s "$scratch/$log.log" ] && { echo "--- $log.log"; tail -n 30 "$scratch/$log.log"; }
    done
  fi
  # KEEP=1 leaves the scratch folder (logs, tree.json, the day files) for a look afterwards.
  [ -n "${KEEP:-}" ] || rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# sway refuses to run as root: then it runs as nobody in a runtime folder of its own, and root's
# clients still connect to its sockets. Run by another user, everything runs as that user.
sway_run="$scratch/sway-run"
mkdir "$sway_run" "$scratch/shared"
as_sway=()
if [ "$(id -u)" -eq 0 ]; then
  sway_uid=65534
  chown "$sway_uid:$sway_uid" "$sway_run"
  as_sway=(setpriv --reuid=$sway_uid --regid=$sway_uid --clear-groups)
  # XWayland, run as nobody, cannot make the shared socket folder itself.
  if [ ! -d /tmp/.X11-unix ]; then
    mkdir -p /tmp/.X11-unix
    chmod 1777 /tmp/.X11-unix
  fi
fi
chmod 700 "$sway_run"
chmod 777 "$scratch/shared"
cat >"$scratch/sway.conf" <<'CONF'
output HEADLESS-1 resolution 1280x800
xwayland enable
focus_on_window_activation none
CONF
chmod 644 "$scratch/sway.conf"
# sway and the clients it starts work in a folder of their own: the caller's working folder (a
# build tree under a private folder) may be one nobody cannot enter.
(cd "$scratch/shared" && exec env -i PATH="$PATH" HOME="$scratch/shared" \
  XDG_RUNTIME_DIR="$sway_run" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
  WLR_RENDERER=pixman "${as_sway[@]}" sway -c "$scratch/sway.conf" >"$scratch/sway.log" 2>&1) &
sway_pid=$!
pids+=("$sway_pid")

wayland="" ipc=""
for _ in $(seq 300); do
  wayland=$(find "$sway_run" -maxdepth 1 -type s -name 'wayland-*' | head -n1)
  ipc=$(find "$sway_run" -maxdepth 1 -type s -name 'sway-ipc.*.sock' | head -n1)
  [ -n "$wayland" ] && [ -n "$ipc" ] && break
  sleep 0.1
done
[ -n "$wayland" ] && [ -n "$ipc" ] || fail "sway did not open its sockets within 30 s"
sway() { swaymsg -s "$ipc" "$@" >/dev/null; }

# XWayland's display is the one sway hands its own children.
sway exec "echo \$DISPLAY > $scratch/shared/display"
for _ in $(seq 300); do [ -s "$scratch/shared/display" ] && break; sleep 0.1; done
x_display=$(cat "$scratch/shared/display" 2>/dev/null || true)
[ -n "$x_display" ] || fail "sway gave no DISPLAY for XWayland within 30 s"
# XWayland admits only its own user; the test's clients run as root.
if [ "$(id -u)" -eq 0 ]; then
  sway exec "xhost +si:localuser:root > $scratch/shared/xhost 2>&1"
  for _ in $(seq 300); do [ -s "$scratch/shared/xhost" ] && break; sleep 0.1; done
  grep -q "being added" "$scratch/shared/xhost" || fail "xhost within 30 s: $(cat "$scratch/shared/xhost" 2>/dev/null)"
fi

home="$scratch/home"
mkdir -p "$home/Documents" "$scratch/runtime" "$scratch/client-runtime" "$scratch/bin"
chmod 700 "$scratch/runtime" "$scratch/client-runtime"
session=(env -i PATH="$PATH" HOME="$home" XDG_SESSION_TYPE=wayland WAYLAND_DISPLAY="$wayland"
  SWAYSOCK="$ipc" DISPLAY="$x_display" XDG_DATA_HOME="$home/.local/share"
  XDG_DATA_DIRS=/usr/share LANG=C.UTF-8)

day=$(date +%F)
# The program's own window is a native Wayland window. When the compositor is to die, it is kept
# off screen instead: Qt's Wayland plugin ends the process at once (_exit) when its connection
# breaks, before anything could be saved, while this test is about the backend seeing the loss.
own_platform=wayland
[ "$compositor_dies" = 1 ] && own_platform=offscreen
# The web engine refuses to run as root with its sandbox; tests only.
"${session[@]}" XDG_RUNTIME_DIR="$scratch/runtime" VESMAR_DISABLE_BACKENDS=sway \
  QTWEBENGINE_DISABLE_SANDBOX=1 QT_QPA_PLATFORM=$own_platform \
  "$vesmar" >"$scratch/vesmar.log" 2>&1 &
vesmar_pid=$!
pids+=("$vesmar_pid")

native_title="Ünïcødé 한글 native"
x_title="Ünïcødé 한글 xwayland"
"${session[@]}" XDG_RUNTIME_DIR="$scratch/client-runtime" QT_QPA_PLATFORM=wayland \
  "$test_window" "$native_title" >"$scratch/native.log" 2>&1 &
pids+=($!)
# Run through a link of another name: the X class (and so the app_id) and the command name become
# "xapp", and only the process found for it leads back to the executable's own name.
ln -s "$test_window" "$scratch/bin/xapp"
"${session[@]}" XDG_RUNTIME_DIR="$scratch/client-runtime" QT_QPA_PLATFORM=xcb \
  "$scratch/bin/xapp" "$x_title" >"$scratch/xwayland.log" 2>&1 &
pids+=($!)

# A cold start of the program's web engine on a loaded machine took over 40 s: 90 s of room.
for _ in $(seq 450); do
  tree=$(swaymsg -s "$ipc" -t get_tree -r)
  # The program's own window too, so that it does not take the focus once the test has begun.
  if grep -q "native\"" <<<"$tree" && grep -q "xwayland\"" <<<"$tree" &&
    { [ "$own_platform" != wayland ] || grep -q '"app_id": "vesmar"' <<<"$tree"; }; then
    break
  fi
  sleep 0.2
done
[ "$own_platform" != wayland ] || grep -q '"app_id": "vesmar"' <<<"$tree" ||
  fail "the program's window did not appear within 90 s"
grep -q "xwayland\"" <<<"$tree" && grep -q "native\"" <<<"$tree" || fail "the test windows did not appear within 90 s"
kill -0 "$vesmar_pid" 2>/dev/null || fail "vesmar ended early"

# Each window's time of focus as counted here, in milliseconds, from one switch to the next.
now_ms() { echo $(($(date +%s%N) / 1000000)); }
sway '[title="native$"] focus'
t0=$(now_ms)
sleep 9
sway '[title="xwayland$"] focus'
t1=$(now_ms)
sleep 9
sway '[title="native$"] focus'
t2=$(now_ms)
sleep 6

t3=$(now_ms)
if [ "$compositor_dies" = 1 ]; then
  kill -TERM "$sway_pid"
  for _ in $(seq 300); do kill -0 "$vesmar_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$vesmar_pid" 2>/dev/null && fail "vesmar did not end when the compositor went away"
else
  kill -TERM "$vesmar_pid"
  for _ in $(seq 300); do kill -0 "$vesmar_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$vesmar_pid" 2>/dev/null && fail "vesmar did not end on SIGTERM"
fi
if [ "$(date +%F)" != "$day" ]; then
  echo "the date changed during the run: skipped"
  exit 77
fi

"$report" --log-dir "$home/Documents/Vesmar/Log" --date "$day" --format json today \
  >"$scratch/report.json"
python3 - "$scratch/report.json" "$native_title" "$x_title" $((t1 - t0 + t3 - t2)) $((t2 - t1)) <<'PY'
import json, sys
report = json.load(open(sys.argv[1], encoding="utf-8"))
native, x = sys.argv[2], sys.argv[3]
native_s, x_s = int(sys.argv[4]) // 1000, int(sys.argv[5]) // 1000
captions = {e["key"]: e["seconds"] for e in report["caption"]["entries"]}
names = {e["key"]: e["seconds"] for e in report["filename"]["entries"]}
print("captions:", captions)
print("programs:", names)
print(f"focus counted: native {native_s} s, XWayland {x_s} s")
errors = []
# About 15 s and 9 s of focus, as counted above, credited 3 s a tick: a tick more for each time
# a window got the focus (a tick at each end), and up to two less (the switches take a moment).
for key, what, focused, periods in ((native, "native", native_s, 2), (x, "XWayland", x_s, 1)):
    got = captions.get(key, 0)
    if not focused - 6 <= got <= focused + 3 * periods:
        errors.append(f"{what} window credited {got} s for {focused} s of focus")
both = captions.get(native, 0) + captions.get(x, 0)
if names.get("vesmar_test_window", 0) < both:
    errors.append("the windows' time is not all under vesmar_test_window")
if "xapp" in names:
    errors.append("the XWayland window was named after its app_id, not its process")
if errors:
    sys.exit("FAIL: " + "; ".join(errors))
PY
echo "PASS"
