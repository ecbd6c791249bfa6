#!/usr/bin/env bash
# The real vesmar on a headless sway: a native Wayland window and an XWayland window, both with
# non-ASCII captions, take the focus in turn; after SIGTERM the day's files must credit each
# caption with plausible seconds and name each program, the XWayland one from its pid.
#
#   sway-end-to-end.sh VESMAR VESMAR_REPORT TEST_WINDOW [sigterm|logout]
# "logout" ends sway instead ("swaymsg exit"): vesmar must see its desktop go, save and end.
# VESMAR_DISABLE_BACKENDS is passed on to vesmar: "sway" tests the generic wlroots backend here.
# Exit status 77 (skipped) when sway is not installed. KEEP=1 keeps the work folder.
set -euo pipefail

vesmar=$1
report=$2
test_window=$3
ending=${4:-sigterm}
here=$(cd "$(dirname "$0")" && pwd)

command -v sway >/dev/null || { echo "sway is not installed: skipped"; exit 77; }

# shellcheck source-path=SCRIPTDIR source=sway-test.sh
. "$here/sway-test.sh" sway-e2e xwayland
session+=(DISPLAY="$DISPLAY")
[ -n "${XAUTHORITY:-}" ] && session+=(XAUTHORITY="$XAUTHORITY")
disabled=(VESMAR_DISABLE_BACKENDS="${VESMAR_DISABLE_BACKENDS:-}")
# A copy under its own name, so the XWayland program is told apart by its executable.
cp "$test_window" "$tmp/bin/vesmar_x_test_window"

focus() { swaymsg -s "$SWAYSOCK" "[con_id=$1] focus" >/dev/null; }

"${session[@]}" "${disabled[@]}" QTWEBENGINE_DISABLE_SANDBOX=1 "$vesmar" >"$tmp/vesmar.log" 2>&1 &
vesmar_pid=$!
pids+=("$vesmar_pid")
read -r vesmar_view vesmar_shell < <(wait_for_view "$vesmar_pid" vesmar)
[ "$vesmar_shell" = xdg_shell ] || fail "vesmar's own window is not native Wayland ($vesmar_shell)"

native_title="Ünïcødé 한글 native"
x_title="Ünïcødé 한글 xwayland"
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# sway focuses each window as it maps: before the test's first focus, either window may have had
# it since it was started, which on a busy machine can be many seconds.
launched=$(now_ms)
"${session[@]}" QT_QPA_PLATFORM=wayland "$test_window" "$native_title" >"$tmp/native.log" 2>&1 &
native_pid=$!
pids+=("$native_pid")
# XWayland lets in only clients of sway's own user, as a real session has it.
mkdir -p "$tmp/xhome"
chown 65534:65534 "$tmp/xhome"
# It starts in its home: the caller's working folder may be one its user cannot enter.
(cd "$tmp/xhome" && exec "${session[@]}" HOME="$tmp/xhome" XDG_RUNTIME_DIR="$tmp/sway/sway-run" \
    QT_QPA_PLATFORM=xcb setpriv --reuid=65534 --regid=65534 --clear-groups \
    "$tmp/bin/vesmar_x_test_window" "$x_title" >"$tmp/xwayland.log" 2>&1) &
x_pid=$!
pids+=("$x_pid")
read -r native_view native_shell < <(wait_for_view "$native_pid" "the native window")
read -r x_view x_shell < <(wait_for_view "$x_pid" "the XWayland window")
[ "$native_shell" = xdg_shell ] || fail "the native window runs on $native_shell"
[ "$x_shell" = xwayland ] || fail "the X window runs on $x_shell"

focus "$native_view"
t0=$(now_ms)
sleep 7
focus "$x_view"
t1=$(now_ms)
sleep 7
focus "$native_view"
t2=$(now_ms)
sleep 4
focus "$vesmar_view"
t3=$(now_ms)

kill -0 "$vesmar_pid" 2>/dev/null || fail "vesmar ended on its own"
if [ "$ending" = logout ]; then
    swaymsg -s "$SWAYSOCK" exit >/dev/null 2>&1 || true
else
    kill -TERM "$vesmar_pid"
fi
for _ in $(seq 300); do kill -0 "$vesmar_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$vesmar_pid" 2>/dev/null && fail "vesmar did not end ($ending)"
grep -q "sway is gone\|records nothing\|nothing is recorded" "$tmp/vesmar.log" &&
    fail "vesmar recorded nothing"

"$report" --log-dir "$tmp/home/Documents/Vesmar/Log" --date "$(date +%F)" --format json today \
    >"$tmp/report.json" || fail "vesmar-report failed"
python3 - "$tmp/report.json" "$native_title" "$x_title" $((t1 - t0 + t3 - t2)) $((t2 - t1)) \
    $((t0 - launched)) <<'PY' || fail "wrong credit: $(cat "$tmp/report.json")"
import json, sys
report = json.load(open(sys.argv[1], encoding="utf-8"))
captions = {e["key"]: e["seconds"] for e in report["caption"]["entries"]}
names = {e["key"]: e["seconds"] for e in report["filename"]["entries"]}
print("captions:", captions)
print("programs:", names)
native, xwayland = captions.get(sys.argv[2], 0), captions.get(sys.argv[3], 0)
native_s, x_s, before_s = (int(ms) // 1000 for ms in sys.argv[4:7])
print(f"focus counted: native {native_s} s, XWayland {x_s} s, {before_s} s before the first")
# About 11 s and 7 s of focus as counted, sampled every 3 s: a tick more for each spell, up to
# two less (the switches take a moment), and the time before the first focus on top, when
# either window may have had it.
assert native_s - 6 <= native <= native_s + before_s + 9, f"native window credited {native} s"
assert x_s - 6 <= xwayland <= x_s + before_s + 3, f"XWayland window credited {xwayland} s"
assert names.get("vesmar_test_window", 0) == native, names
assert names.get("vesmar_x_test_window", 0) == xwayland, names
PY
echo "PASS"
