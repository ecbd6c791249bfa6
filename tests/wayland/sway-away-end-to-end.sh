#!/usr/bin/env bash
# Away time on a headless sway, end to end, with a one-minute threshold in vesmar.conf: half a
# minute of virtual-keyboard input (wtype) in one window, then none for longer than the
# threshold; then another window takes the focus, a key starts its "video" and the window holds
# an idle inhibitor (sway's inhibit_idle) for longer than the threshold without input. The daily
# files must credit only the time with input and the time watched; the timeline must show the
# time between as away, and no away while the inhibitor is held. About three minutes.
#
#   sway-away-end-to-end.sh VESMAR VESMAR_REPORT TEST_WINDOW
# Exit status 77 (skipped) when sway or wtype is not installed. KEEP=1 keeps the work folder.
set -euo pipefail

vesmar=$1
report=$2
test_window=$3
here=$(cd "$(dirname "$0")" && pwd)
tick=3
input_seconds=30
idle_seconds=72     # the threshold is 60
watch_seconds=72

for tool in sway wtype swaymsg python3; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed: skipped"; exit 77; }
done

# shellcheck source-path=SCRIPTDIR source=sway-test.sh
. "$here/sway-test.sh" sway-away
mkdir -p "$tmp/home/.config/vesmar"
printf '[recording]\naway_after_minutes = 1\n' >"$tmp/home/.config/vesmar/vesmar.conf"
# A copy under its own name, so that the watching window has an app_id of its own.
cp "$test_window" "$tmp/bin/vesmar_watcher"

sway_msg() { swaymsg -s "$SWAYSOCK" "$@" >/dev/null; }
key() { "${session[@]}" wtype -k Shift_L; }

"${session[@]}" QTWEBENGINE_DISABLE_SANDBOX=1 "$vesmar" >"$tmp/vesmar.log" 2>&1 &
vesmar_pid=$!
pids+=("$vesmar_pid")
wait_for_view "$vesmar_pid" vesmar >/dev/null
grep -q "Idle source: none" "$tmp/vesmar.log" && fail "vesmar found no idle source"

typing_title="Typing window"
watching_title="Watching window"
"${session[@]}" QT_QPA_PLATFORM=wayland "$test_window" "$typing_title" >"$tmp/typing.log" 2>&1 &
typing_pid=$!
pids+=("$typing_pid")
"${session[@]}" QT_QPA_PLATFORM=wayland "$tmp/bin/vesmar_watcher" "$watching_title" \
    >"$tmp/watching.log" 2>&1 &
watching_pid=$!
pids+=("$watching_pid")
read -r typing_view _ < <(wait_for_view "$typing_pid" "the typing window")
read -r watching_view _ < <(wait_for_view "$watching_pid" "the watching window")

# Input once a second from the focus on, so that every tick of the first part saw some.
sway_msg "[con_id=$typing_view] focus"
input_start=$(date +%s)
while [ $(($(date +%s) - input_start)) -lt "$input_seconds" ]; do
    key
    sleep 1
done
input_end=$(date +%s)
sleep "$idle_seconds"

# Back, to the other window: a key starts the video, which holds an inhibitor from then on.
sway_msg "[con_id=$watching_view] focus"
watch_start=$(date +%s)
key
sway_msg '[app_id=vesmar_watcher] inhibit_idle open'
sleep "$watch_seconds"
sway_msg '[app_id=vesmar_watcher] inhibit_idle none'
watch_end=$(date +%s)

kill -0 "$vesmar_pid" 2>/dev/null || fail "vesmar ended on its own"
kill -TERM "$vesmar_pid"
for _ in $(seq 300); do kill -0 "$vesmar_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$vesmar_pid" 2>/dev/null && fail "vesmar did not end"

log_dir="$tmp/home/Documents/Vesmar/Log"
"$report" --log-dir "$log_dir" --format json today >"$tmp/report.json" || fail "vesmar-report failed"
"$report" --log-dir "$log_dir" --format csv timeline >"$tmp/timeline.csv" ||
    fail "vesmar-report timeline failed"
python3 - "$tmp/report.json" "$tmp/timeline.csv" "$typing_title" "$watching_title" "$tick" \
    "$input_start" "$input_end" "$watch_start" "$watch_end" <<'PY' ||
import csv, datetime, json, sys
report_path, timeline_path, typing, watching = sys.argv[1:5]
tick, input_start, input_end, watch_start, watch_end = map(int, sys.argv[5:])
report = json.load(open(report_path, encoding="utf-8"))
captions = {e["key"]: e["seconds"] for e in report["caption"]["entries"]}
spans = []
for row in csv.DictReader(open(timeline_path, encoding="utf-8")):
    start = int(datetime.datetime.fromisoformat(row["start"]).timestamp())
    end = int(datetime.datetime.fromisoformat(row["end"]).timestamp())
    spans.append((start, end, int(row["seconds"]), row["state"], row["caption"]))
for span in spans:
    print(*span)
print("captions:", captions)

# The daily files hold what the timeline's active spans credit, and nothing else.
active = sum(s[2] for s in spans if s[3] == "active")
assert sum(captions.values()) == active, (captions, active)
assert all(s[2] == 0 for s in spans if s[3] != "active"), "time away credited"

# The typing window: the half minute of input, the tick in which it stopped credited whole,
# and a tick more for the idle time learnt a tick late. The watching window: all the time it
# held the inhibitor, without input.
typed = captions.get(typing, 0)
assert input_end - input_start - tick - 1 <= typed <= input_end - input_start + 2 * tick + 1, typed
watched = captions.get(watching, 0)
assert watch_end - watch_start - tick - 1 <= watched <= watch_end - watch_start + 2 * tick + 1, watched

# Away: from the last key to the return, within the ticks above; none while watching.
away = sum(e - s for s, e, _, state, _ in spans if state == "away")
idle = watch_start - input_end
assert idle - 3 * tick - 1 <= away <= idle + tick + 1, away
assert not any(state == "away" and e > watch_start + tick and s < watch_end - tick
               for s, e, _, state, _ in spans), "away while watching"
order = []
for span in spans:
    if not order or order[-1] != span[3]:
        order.append(span[3])
assert order[:3] == ["active", "away", "active"], order
PY
    fail "wrong credit or timeline"
echo "PASS"
