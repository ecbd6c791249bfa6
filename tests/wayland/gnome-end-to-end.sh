#!/usr/bin/env bash
# The real vesmar inside a headless GNOME Shell 43: a native Wayland window and an XWayland
# window, both with non-ASCII captions, take the focus in turn; the daily files must credit both
# captions with plausible seconds and the right programs (the XWayland window's from the pid the
# Shell finds for it, since the window sets no _NET_WM_PID).
#
# GNOME Shell needs a login manager on the system bus: python3-dbusmock's logind stands in, on
# a private system bus. The Shell starts in the overview, where no window has the focus, and it
# refuses org.gnome.Shell.Eval, so a small test-only extension (gnome/vesmar-test-helper@vesmar)
# hides the overview and gives windows the focus on request. Everything lives in a temporary
# folder (home, runtime folder, buses, Wayland socket), so runs in parallel do not meet.
#
# usage: gnome-end-to-end.sh VESMAR VESMAR_REPORT TEST_WINDOW X_WINDOW_HELPER EXTENSION_DIR
# Exits 77 (skipped) when GNOME Shell, Xwayland, dbus-daemon or python3-dbusmock is missing.
set -euo pipefail

vesmar=$1 report=$2 test_window=$3 x_helper=$4 extension=$5
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3

for tool in gnome-shell Xwayland dbus-daemon gdbus gsettings; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
"$python" -c 'import dbusmock' 2>/dev/null || { echo "SKIP: python3-dbusmock is not installed"; exit 77; }

started=$(date +%s)
tmp=$(mktemp -d /tmp/vesmar-gnome-e2e.XXXXXX)
pids=()
cleanup() {
  local status=$?
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
    echo "--- gnome-shell log (tail)"; tail -n 40 "$tmp/shell.log" 2>/dev/null || true
    echo "--- vesmar stderr"; cat "$tmp/vesmar.log" 2>/dev/null || true
  fi
  rm -rf "$tmp"
  echo "took $(($(date +%s) - started)) s"
}
trap cleanup EXIT

# shellcheck source-path=SCRIPTDIR source=gnome-session.sh
. "$here/gnome-session.sh"
gnome_session_home
# Vesmar's extension starts installed but not enabled, as a user finds it before saying yes.
gnome_session_extensions "$extension" "['$helper_uuid']"
gnome_session_buses
gnome_session_logind
wayland="vesmar-gs"
gnome_session_shell "$wayland"

# XWayland's display and key, as the Shell gives them to its own children.
wait_for 30 "XWayland's display" sh -c "gdbus call --session -d org.gnome.Shell \
  -o /org/vesmar/TestHelper -m org.vesmar.TestHelper1.Getenv DISPLAY | grep -q ':'"
x_display=$(helper Getenv DISPLAY | sed -n "s/^('\(.*\)',)$/\1/p")
x_auth=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -name '.mutter-Xwaylandauth.*' | head -n 1)
echo "XWayland on $x_display"

session_env=(XDG_SESSION_TYPE=wayland XDG_CURRENT_DESKTOP=GNOME "WAYLAND_DISPLAY=$wayland"
  "DISPLAY=$x_display" "XAUTHORITY=$x_auth" QT_QPA_PLATFORM=wayland)

# Not enabled yet: vesmar says which step is left and records nothing. Then the setting the
# setup offer writes, which the running Shell acts on at once for an extension it has loaded.
env "${session_env[@]}" QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 "$vesmar" \
  >"$tmp/blind.log" 2>&1 &
blind_pid=$!
pids+=("$blind_pid")
wait_for 60 "vesmar to say that the extension is disabled" \
  grep -q "gnome: the GNOME Shell extension $uuid is installed but disabled: enable it" \
  "$tmp/blind.log"
kill -TERM "$blind_pid"
wait "$blind_pid" || true
gsettings set org.gnome.shell enabled-extensions "['$helper_uuid', '$uuid']"
extension_enabled() {
  shell /org/gnome/Shell org.gnome.Shell.Extensions.GetExtensionInfo "$uuid" |
    grep -q "'state': <1.0>"
}
wait_for 20 "the Shell to enable the extension" extension_enabled

env "${session_env[@]}" QTWEBENGINE_DISABLE_SANDBOX=1 "$vesmar" >"$tmp/vesmar.log" 2>&1 &
vesmar_pid=$!
vesmar_started=$(date +%s)
pids+=("$vesmar_pid")
# Vesmar's window may take the focus when it shows: it must be there, and have had the focus,
# before the test's windows come.
vesmar_title="Logging Application Time"
focus "$vesmar_title"
wait_for 30 "vesmar to ask the extension for the focus" grep -q "member=GetFocus" "$tmp/calls.log"

native="Ünïcødé 한글 native"
env "${session_env[@]}" "$test_window" "$native" >"$tmp/native.log" 2>&1 &
pids+=("$!")
# WM_NAME is Latin-1 (STRING): "Fenêtre XWayland café".
x_title=$(printf 'Fen\xeatre XWayland caf\xe9')
env DISPLAY="$x_display" XAUTHORITY="$x_auth" "$x_helper" "$x_display" "$x_title" \
  >"$tmp/x.log" 2>&1 &
pids+=("$!")
x_caption="Fenêtre XWayland café"

# A window that shows may take the focus: all must be there before the focus moves.
wait_for 30 "both test windows" sh -c "gdbus call --session -d org.gnome.Shell \
  -o /org/vesmar/TestHelper -m org.vesmar.TestHelper1.Titles | grep native | grep -q XWayland"
hold() {  # hold TITLE SECONDS: gives the window the focus and checks that it kept it
  focus "$1"
  sleep "$2"
  local now
  now=$(helper FocusedTitle)
  case $now in *"$1"*) ;; *) echo "FAIL: the focus left \"$1\" for $now"; exit 1 ;; esac
}
hold "$native" 7
hold "$x_caption" 7
hold "$native" 4

if ! kill -0 "$vesmar_pid" 2>/dev/null; then
  echo "FAIL: vesmar ended early"
  exit 1
fi
if grep -q "cannot see which window" "$tmp/vesmar.log"; then
  echo "FAIL: vesmar did not take the GNOME backend"
  exit 1
fi
kill -TERM "$vesmar_pid"
for ((i = 0; i < 80; i++)); do kill -0 "$vesmar_pid" 2>/dev/null || break; sleep 0.25; done
if kill -0 "$vesmar_pid" 2>/dev/null; then echo "FAIL: vesmar did not end on SIGTERM"; exit 1; fi
vesmar_seconds=$(($(date +%s) - vesmar_started))
calls=$(grep -c "member=GetFocus" "$tmp/calls.log" || true)
echo "vesmar called GetFocus $calls times in $vesmar_seconds s"
if [ "$calls" != 1 ]; then echo "FAIL: expected one GetFocus call, at start"; exit 1; fi

today=$(date +%F)
native_seconds() {
  "$report" --log-dir "$HOME/Documents/Vesmar/Log" --date "$today" --format json today |
    "$python" -c 'import json, sys; print(next((e["seconds"] for e in json.load(sys.stdin)["caption"]["entries"] if e["key"] == sys.argv[1]), 0))' "$native"
}
"$report" --log-dir "$HOME/Documents/Vesmar/Log" --date "$today" --format json today \
  >"$tmp/report.json"
"$python" - "$tmp/report.json" "$native" "$x_caption" "$vesmar_seconds" <<'PY'
import json, sys

report = json.load(open(sys.argv[1], encoding="utf-8"))
native, x_caption, ran = sys.argv[2], sys.argv[3], int(sys.argv[4])

def seconds(rows, key):
    return next((row["seconds"] for row in rows if row["key"] == key), None)

captions, programs = report["caption"]["entries"], report["filename"]["entries"]
print("captions:", captions)
print("programs:", programs)
# Each window held the focus for 11 s (native: 7 + 4) and 7 s (XWayland) at 3-second ticks, so
# at least 9 s and 6 s; a tick less is allowed for a loaded machine. Before the first hold the
# windows that showed may have had the focus too, but nothing can have more than vesmar ran.
failures = []
for caption, program, low in ((native, "vesmar_test_window", 6),
                              (x_caption, "vesmar_x_window_helper", 3)):
    for rows, key in ((captions, caption), (programs, program)):
        got = seconds(rows, key)
        if got is None or not low <= got <= ran:
            failures.append(f"{key!r}: {got} s, expected {low} to {ran}")
total = sum(row["seconds"] for row in captions)
if total > ran + 3 or total != sum(row["seconds"] for row in programs):
    failures.append(f"{total} s credited in {ran} s")
if failures:
    raise SystemExit("FAIL: " + "; ".join(failures))
print("PASS: both windows recorded")
PY

# The Shell leaving ends the recording: vesmar, drawn off screen so that only the bus tells it,
# saves and ends by itself.
before=$(native_seconds)
env "${session_env[@]}" QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 "$vesmar" \
  >"$tmp/vesmar.log" 2>&1 &
vesmar_pid=$!
pids+=("$vesmar_pid")
focus "$native"
# Its backend is up once it has asked for the focus (the second call); a tick follows within 3 s.
wait_for 60 "the second vesmar to ask the extension for the focus" \
  sh -c "[ \"\$(grep -c member=GetFocus '$tmp/calls.log')\" -ge 2 ]"
sleep 5
kill -TERM "$shell_pid"
for ((i = 0; i < 80; i++)); do kill -0 "$vesmar_pid" 2>/dev/null || break; sleep 0.25; done
if kill -0 "$vesmar_pid" 2>/dev/null; then echo "FAIL: vesmar did not end when GNOME Shell left"; exit 1; fi
after=$(native_seconds)
echo "after GNOME Shell left: $native $before s -> $after s"
if [ "$after" -lt $((before + 3)) ]; then echo "FAIL: the last seconds were not saved"; exit 1; fi
echo "PASS: vesmar saved and ended when GNOME Shell left"
