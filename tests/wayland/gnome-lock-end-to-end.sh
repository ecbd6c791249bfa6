#!/usr/bin/env bash
# The real vesmar inside a headless GNOME Shell 43, with the screen locked through GNOME's own
# interface (org.gnome.ScreenSaver.Lock, then SetActive(false) to end it): nothing is credited
# while it stays locked, the timeline keeps that time as locked, and the lock screen is never a
# window in the tables. Then a one-minute threshold written to the settings file: the headless
# Shell has had no input since it started, so once Mutter's idle monitor says a minute, the time
# is away. vesmar --diagnose, run in the session first, must say that it follows Mutter and the
# Shell's screen shield.
#
# GNOME Shell offers its screen shield only when a display manager (GDM) and a login manager are
# on the system bus: python3-dbusmock stands in for both, on a private system bus. The Shell's
# org.gnome.ScreenSaver is a small service the bus starts on demand; the private bus starts
# nothing, so the script starts it. Everything lives in a temporary folder, so runs in parallel
# do not meet.
#
# usage: gnome-lock-end-to-end.sh VESMAR VESMAR_REPORT TEST_WINDOW EXTENSION_DIR
# Exits 77 (skipped) when GNOME Shell, dbus-daemon or python3-dbusmock is missing.
set -euo pipefail

vesmar=$1 report=$2 test_window=$3 extension=$4
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
screensaver_service=/usr/share/gnome-shell/org.gnome.ScreenSaver

for tool in gnome-shell dbus-daemon gdbus gsettings gjs; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
"$python" -c 'import dbusmock' 2>/dev/null || { echo "SKIP: python3-dbusmock is not installed"; exit 77; }
[ -e "$screensaver_service" ] || { echo "SKIP: no $screensaver_service"; exit 77; }

started=$(date +%s)
tmp=$(mktemp -d /tmp/vesmar-gnome-lock.XXXXXX)
pids=()
cleanup() {
  local status=$?
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
    echo "--- gnome-shell log (tail)"; tail -n 30 "$tmp/shell.log" 2>/dev/null || true
    echo "--- vesmar stderr"; cat "$tmp/vesmar.log" 2>/dev/null || true
    echo "--- timeline"; cat "$tmp/timeline.csv" 2>/dev/null || true
  fi
  rm -rf "$tmp"
  echo "took $(($(date +%s) - started)) s"
}
trap cleanup EXIT

# shellcheck source-path=SCRIPTDIR source=gnome-session.sh
. "$here/gnome-session.sh"
gnome_session_home
unset XDG_SESSION_ID || true

# Away detection off for the lock: only the lock may keep time from the window.
settings=$XDG_CONFIG_HOME/vesmar/vesmar.conf
mkdir -p "$XDG_CONFIG_HOME/vesmar"
printf '[recording]\naway_after_minutes = 0\n' >"$settings"

gnome_session_extensions "$extension" "['$helper_uuid', '$uuid']"
gnome_session_buses
# logind, and GDM with a version new enough for the Shell to offer its lock screen.
gnome_session_logind
DBUS_SYSTEM_BUS_ADDRESS=$system_bus "$python" -m dbusmock --system org.gnome.DisplayManager \
  /org/gnome/DisplayManager/Manager org.gnome.DisplayManager.Manager >"$tmp/gdm.log" 2>&1 &
pids+=("$!")
wait_for 30 "the GDM stand-in" gdbus call --address "$system_bus" -d org.gnome.DisplayManager \
  -o /org/gnome/DisplayManager/Manager -m org.freedesktop.DBus.Peer.Ping
gdbus call --address "$system_bus" -d org.gnome.DisplayManager \
  -o /org/gnome/DisplayManager/Manager -m org.freedesktop.DBus.Mock.AddProperty \
  org.gnome.DisplayManager.Manager Version "<'43.0'>" >/dev/null

saver() {  # saver METHOD ARGS...: one call to GNOME's screen saver service
  local method=$1
  shift
  gdbus call --session -d org.gnome.ScreenSaver -o /org/gnome/ScreenSaver \
    -m "org.gnome.ScreenSaver.$method" "$@"
}
wayland="vesmar-gl"
gnome_session_shell "$wayland"
wait_for 30 "the Shell's screen shield" gdbus call --session -d org.gnome.Shell.ScreenShield \
  -o /org/gnome/ScreenSaver -m org.gnome.ScreenSaver.GetActive
# What the bus would start on the first call to org.gnome.ScreenSaver.
gjs "$screensaver_service" >"$tmp/screensaver.log" 2>&1 &
pids+=("$!")
wait_for 30 "org.gnome.ScreenSaver" saver GetActive

session_env=(XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME "WAYLAND_DISPLAY=$wayland"
  QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1)

env "${session_env[@]}" "$vesmar" --diagnose >"$tmp/diagnose.log" 2>&1 || true
cat "$tmp/diagnose.log"
for line in "Idle source: gnome (org.gnome.Mutter.IdleMonitor GetIdletime: followed)" \
  "org.gnome.Shell.ScreenShield: followed" "org.gnome.ScreenSaver: followed"; do
  grep -qF "$line" "$tmp/diagnose.log" || {
    echo "FAIL: vesmar --diagnose does not say \"$line\""; cat "$tmp/diagnose.log"; exit 1; }
done
echo "PASS: vesmar --diagnose follows Mutter's idle time and GNOME's lock"

native="Ünïcødé native"
env "${session_env[@]}" QT_QPA_PLATFORM=wayland "$test_window" "$native" >"$tmp/native.log" 2>&1 &
pids+=("$!")
focus "$native"

env "${session_env[@]}" "$vesmar" >"$tmp/vesmar.log" 2>&1 &
vesmar_pid=$!
pids+=("$vesmar_pid")
wait_for 60 "vesmar to ask the extension for the focus" grep -q "member=GetFocus" "$tmp/calls.log"
sleep 7

# Locked through GNOME's own interface; Lock returns once the lock screen shows.
lock_from=$(date +%s)
saver Lock >/dev/null
saver GetActive | grep -q true || { echo "FAIL: Lock left the screen unlocked"; exit 1; }
sleep 10
saver GetActive | grep -q true || { echo "FAIL: the screen unlocked by itself"; exit 1; }
saver SetActive false >/dev/null
lock_to=$(date +%s)
wait_for 10 "the screen to unlock" sh -c "gdbus call --session -d org.gnome.ScreenSaver \
  -o /org/gnome/ScreenSaver -m org.gnome.ScreenSaver.GetActive | grep -q false"
helper Activate "$native" >/dev/null
sleep 5

# A minute's threshold: Mutter has seen no input since the Shell started.
threshold_set=$(date +%s)
printf '[recording]\naway_after_minutes = 1\n' >"$settings"
idle_ms() {
  gdbus call --session -d org.gnome.Mutter.IdleMonitor -o /org/gnome/Mutter/IdleMonitor/Core \
    -m org.gnome.Mutter.IdleMonitor.GetIdletime | sed -n 's/^(uint64 \([0-9]*\),)$/\1/p'
}
idle_for_a_minute() { [ "$(idle_ms)" -ge 60000 ]; }
wait_for 90 "Mutter to say a minute without input" idle_for_a_minute
echo "Mutter: $(idle_ms) ms without input"
sleep 9

if ! kill -0 "$vesmar_pid" 2>/dev/null; then echo "FAIL: vesmar ended early"; exit 1; fi
kill -TERM "$vesmar_pid"
for ((i = 0; i < 80; i++)); do kill -0 "$vesmar_pid" 2>/dev/null || break; sleep 0.25; done
if kill -0 "$vesmar_pid" 2>/dev/null; then echo "FAIL: vesmar did not end on SIGTERM"; exit 1; fi
ended=$(date +%s)

today=$(date +%F)
"$report" --log-dir "$HOME/Documents/Vesmar/Log" --date "$today" --format csv timeline \
  >"$tmp/timeline.csv"
"$report" --log-dir "$HOME/Documents/Vesmar/Log" --date "$today" --format json today \
  >"$tmp/report.json"
"$python" - "$tmp/timeline.csv" "$tmp/report.json" "$native" "$lock_from" "$lock_to" \
  "$threshold_set" "$ended" <<'PY'
import csv, datetime, json, sys

timeline_file, report_file, native = sys.argv[1:4]
lock_from, lock_to, threshold_set, ended = map(int, sys.argv[4:8])
tick = 3

def epoch(text):
    return datetime.datetime.fromisoformat(text).timestamp()

spans = [dict(row, start=epoch(row["start"]), end=epoch(row["end"]), seconds=int(row["seconds"]))
         for row in csv.DictReader(open(timeline_file, encoding="utf-8"))]
for span in spans:
    print(f'{span["state"]:7} {span["seconds"]:4} s  {span["caption"]!r}')

def overlap(span, start, end):
    return max(0.0, min(span["end"], end) - max(span["start"], start))

failures = []
active = [s for s in spans if s["state"] == "active"]
# Locked from the tick after Lock returned to the one before SetActive(false): a tick each side
# may straddle the moment.
credited_locked = sum(overlap(s, lock_from + tick, lock_to - tick) for s in active)
if credited_locked > 0:
    failures.append(f"{credited_locked:.0f} s credited while the screen was locked")
# Time not credited has no seconds of its own in the timeline: its span's length tells it.
locked = sum(s["end"] - s["start"] for s in spans if s["state"] == "locked")
if locked < lock_to - lock_from - 2 * tick:
    failures.append(f"{locked:.0f} s locked in the timeline, the screen was locked "
                    f"{lock_to - lock_from} s")
before = sum(overlap(s, 0, lock_from) for s in active)
after = sum(overlap(s, lock_to, threshold_set) for s in active)
if before < 4 or after < 2:
    failures.append(f"{before:.0f} s credited before the lock and {after:.0f} s after it")
# The threshold is read again within a few seconds; from then on nothing is credited, and Mutter's
# minute without input makes it away.
late = sum(overlap(s, threshold_set + 2 * tick, ended) for s in active)
if late > 0:
    failures.append(f"{late:.0f} s credited after a minute without input")
away = sum(s["end"] - s["start"] for s in spans if s["state"] == "away")
if away < 6:
    failures.append(f"only {away:.0f} s away after a minute without input")

report = json.load(open(report_file, encoding="utf-8"))
captions = {row["key"] for row in report["caption"]["entries"]}
if captions != {native}:
    failures.append(f"captions in the tables: {sorted(captions)}")
credited = sum(s["seconds"] for s in active)
if credited != sum(row["seconds"] for row in report["caption"]["entries"]):
    failures.append("the timeline's active seconds differ from the totals")
if failures:
    raise SystemExit("FAIL: " + "; ".join(failures))
print(f"PASS: {locked:.0f} s locked and {away:.0f} s away, none of it credited")
PY
