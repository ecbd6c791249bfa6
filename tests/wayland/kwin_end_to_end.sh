#!/usr/bin/env bash
# End to end on KDE Plasma: a headless kwin_wayland 5.27 session with XWayland, the real vesmar
# in it, a native Wayland window and an XWayland window without _NET_WM_PID (its program is found
# through X-Resource), the focus moved between them by a KWin script. The daily files must hold
# both captions and both program names. A run killed first leaves its KWin script behind; the
# next run must remove it and still record, and must unload its own script when it ends. A stale
# copy with another token calls all along and must never be credited; it also holds the script
# number KWin hands the next run, which must then load a second copy instead.
#
# usage: kwin_end_to_end.sh VESMAR VESMAR_REPORT TEST_WINDOW X_WINDOW_HELPER
# Exits 77 (skipped) when kwin_wayland is not installed.
set -euo pipefail

if [ "${1:-}" = "--inner" ]; then
  shift
  inner=1
else
  inner=0
fi
vesmar=$1 report=$2 test_window=$3 x_helper=$4

native_caption='Ünïcødé 한글 native'
# The helper sets WM_NAME as a Latin-1 STRING: these bytes read "XWayland Üïçødé x11".
x11_caption_latin1=$'XWayland \xdc\xef\xe7\xf8d\xe9 x11'
x11_caption='XWayland Üïçødé x11'
renamed_caption='XWayland renamed x11'
plugin=vesmar-active-window

kwin_call() {  # method args...: one call on /Scripting, the reply's value on stdout
  local method=$1
  shift
  dbus-send --session --print-reply=literal --reply-timeout=5000 --dest=org.kde.KWin \
    /Scripting "org.kde.kwin.Scripting.$method" "$@" | awk '{print $NF}'
}

wait_for() {  # seconds command...: retries the command until it succeeds
  local tries=$(($1 * 10))
  shift
  for ((i = 0; i < tries; i++)); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  echo "timed out waiting for: $*" >&2
  return 1
}

vesmar_on_bus() {
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:io.github.vesmar.Vesmar | grep -q "boolean true"
}

script_loaded() {
  [ "$(kwin_call isScriptLoaded string:$plugin)" = true ]
}

# Whether the script reported caption to vesmar after line $1 of the bus monitor's log.
reported() {
  tail -n +"$1" "$work/monitor.log" | grep -qF "   string \"$2\""
}

# Gives the window whose caption contains marker the focus through a one-shot KWin script, and
# waits until vesmar's script has reported the window's caption.
activate() {  # marker caption
  cat >"$work/activate.js" <<JS
var list = workspace.windowList !== undefined ? workspace.windowList() : workspace.clientList();
for (var i = 0; i < list.length; ++i) {
    if (String(list[i].caption).indexOf("$1") >= 0) {
        if (workspace.windowList !== undefined) workspace.activeWindow = list[i];
        else workspace.activeClient = list[i];
    }
}
JS
  local id from
  from=$(($(wc -l <"$work/monitor.log") + 1))
  # KWin refuses a plugin name for a moment after it was unloaded.
  for ((i = 0; i < 50; i++)); do
    id=$(kwin_call loadScript string:"$work/activate.js" string:vesmar-test-activate)
    [ "$id" -ge 0 ] && break
    sleep 0.1
  done
  dbus-send --session --print-reply --dest=org.kde.KWin "/$id" org.kde.kwin.Script.run >/dev/null
  wait_for 10 reported "$from" "$2"
  kwin_call unloadScript string:vesmar-test-activate >/dev/null
}

if [ "$inner" = 1 ]; then
  work=$VESMAR_TEST_WORK
  exec >"$work/inner.log" 2>&1
  set -x
  export XDG_CURRENT_DESKTOP=KDE XDG_SESSION_TYPE=wayland QTWEBENGINE_DISABLE_SANDBOX=1

  # A run that is killed leaves its script in KWin.
  "$vesmar" 2>"$work/vesmar-killed.err" &
  killed=$!
  wait_for 60 script_loaded
  kill -KILL $killed
  wait $killed || true
  [ "$(kwin_call isScriptLoaded string:$plugin)" = true ]

  # A copy from another run, with another token, that keeps calling on every activation: what it
  # says must never be credited.
  cat >"$work/stale.js" <<'JS'
function stale() {
    callDBus("io.github.vesmar.Vesmar", "/io/github/vesmar/Vesmar/KWinScript",
             "io.github.vesmar.KWinScript", "ActiveWindow", "00000000000000000000000000000000",
             "Stale copy", "1", "0", "{stale}");
}
workspace.clientActivated.connect(stale);
JS
  stale_id=$(kwin_call loadScript string:"$work/stale.js" string:vesmar-test-stale)
  dbus-send --session --print-reply --dest=org.kde.KWin "/$stale_id" org.kde.kwin.Script.run \
    >/dev/null

  # Both windows are shown before vesmar starts, so that neither takes the focus later on.
  QT_QPA_PLATFORM=wayland "$test_window" "$native_caption" >"$work/native.out" &
  native=$!
  "$x_helper" "$DISPLAY" "$x11_caption_latin1" &
  x11=$!
  wait_for 30 grep -qx shown "$work/native.out"
  wait_for 30 sh -c "xprop -root VESMAR_HELPER_WINDOW | grep -q 'window id'"

  # What KWin's script tells vesmar, to know when a focus change has arrived.
  dbus-monitor --session "type='method_call',interface='io.github.vesmar.KWinScript'" \
    >"$work/monitor.log" 2>&1 &
  monitor=$!
  "$vesmar" 2>"$work/vesmar.err" &
  vesmar_pid=$!
  wait_for 60 vesmar_on_bus
  # Its own window takes the focus when it appears; only then is the stage set.
  wait_for 60 reported 1 "Logging Application Time"
  # Each spell's length as counted here (milliseconds), for the credits' bounds: from the moment
  # vesmar was told of one focus to the moment it was told of the next.
  now_ms() { echo $(($(date +%s%N) / 1000000)); }
  activate native "$native_caption"
  t0=$(now_ms)
  sleep 8
  activate x11 "$x11_caption"
  t1=$(now_ms)
  sleep 8
  # A new caption of the active window counts from when it is set.
  helper=$(xprop -root VESMAR_HELPER_WINDOW | awk '{print $NF}')
  xprop -id "$helper" -set WM_NAME "$renamed_caption"
  wait_for 10 reported 1 "$renamed_caption"
  t2=$(now_ms)
  sleep 6
  activate native "$native_caption"
  t3=$(now_ms)
  sleep 2
  t4=$(now_ms)
  echo "$((t1 - t0 + t4 - t3)) $((t2 - t1)) $((t3 - t2))" >"$work/focus-ms"
  kill -TERM $vesmar_pid
  status=0
  wait $vesmar_pid || status=$?
  echo "vesmar exit status $status"
  [ "$status" = 0 ]
  # Its script went with it.
  [ "$(kwin_call isScriptLoaded string:$plugin)" = false ]
  # The stale copy did call (so its calls were ignored, not absent).
  grep -qF '   string "Stale copy"' "$work/monitor.log"
  kill $native $x11 $monitor || true
  touch "$work/inner-passed"
  exit 0
fi

command -v kwin_wayland >/dev/null || { echo "kwin_wayland is not installed: skipped"; exit 77; }
for tool in dbus-run-session dbus-send python3; do
  command -v $tool >/dev/null || { echo "$tool is missing"; exit 1; }
done

work=$(mktemp -d /tmp/vesmar-kwin-e2e.XXXXXX)
# Kept when the test fails, for a look at the logs.
trap '[ -e "$work/passed" ] && rm -rf "$work"' EXIT
mkdir -p "$work/bin" "$work/home" "$work/run"
chmod 700 "$work/run"
# Debian gives kwin_wayland the file capability cap_sys_resource, which a container may not
# grant; a plain copy runs. It keeps its name, which KWin looks at.
cp /usr/bin/kwin_wayland "$work/bin/kwin_wayland" 2>/dev/null || cp "$(command -v kwin_wayland)" "$work/bin/kwin_wayland"
self=$(realpath "$0")
cat >"$work/inner.sh" <<SH
#!/bin/sh
exec "$self" --inner "$vesmar" "$report" "$test_window" "$x_helper"
SH
chmod +x "$work/inner.sh"

export HOME=$work/home XDG_RUNTIME_DIR=$work/run VESMAR_TEST_WORK=$work
unset DISPLAY WAYLAND_DISPLAY
socket=wl-vesmar-kwin-$$
status=0
timeout 150 dbus-run-session -- "$work/bin/kwin_wayland" --virtual --xwayland --no-lockscreen \
  --no-global-shortcuts --socket "$socket" --width 1280 --height 800 --exit-with-session \
  "$work/inner.sh" >"$work/kwin.log" 2>&1 || status=$?

if [ ! -e "$work/inner-passed" ]; then
  echo "the session failed (status $status); its files are in $work; its log:"
  cat "$work/inner.log" 2>/dev/null || true
  echo "--- vesmar:"; cat "$work"/vesmar*.err 2>/dev/null || true
  echo "--- kwin:"; tail -30 "$work/kwin.log"
  exit 1
fi
echo "--- vesmar said:"; cat "$work/vesmar.err"

"$report" --log-dir "$HOME/Documents/Vesmar/Log" --date "$(date +%F)" --format json today \
  >"$work/today.json"
NATIVE="$native_caption" X11="$x11_caption" RENAMED="$renamed_caption" python3 - "$work/today.json" \
  $(cat "$work/focus-ms") <<'PY'
import json, os, sys
view = json.load(open(sys.argv[1], encoding="utf-8"))
native_s, x11_s, renamed_s = (int(ms) // 1000 for ms in sys.argv[2:5])
print(f"focus counted: native {native_s} s, XWayland {x11_s} s, renamed {renamed_s} s")
captions = {e["key"]: e["seconds"] for e in view["caption"]["entries"]}
names = {e["key"]: e["seconds"] for e in view["filename"]["entries"]}
print("captions:", captions)
print("programs:", names)
failures = []
def check(table, key, low, high):
    seconds = table.get(key, 0)
    if not low <= seconds <= high:
        failures.append(f"{key!r}: {seconds} s, expected {low} to {high}")
# About 10 s in the native window (two spells), 8 s in the XWayland one and 6 s after its
# caption changed, as counted above, in 3 s ticks: a tick more for each spell (a tick at each
# end), and up to two less (the switches take a moment).
def around(focused, spells):
    return focused - 6, focused + 3 * spells
check(captions, os.environ["NATIVE"], *around(native_s, 2))
check(captions, os.environ["X11"], *around(x11_s, 1))
check(captions, os.environ["RENAMED"], *around(renamed_s, 1))
check(names, "vesmar_test_window", *around(native_s, 2))
check(names, "vesmar_x_window_helper", *around(x11_s + renamed_s, 1))
if "Stale copy" in captions:
    failures.append("a call from a stale copy of the script was credited")
if view["caption"]["totalSeconds"] != view["filename"]["totalSeconds"]:
    failures.append("the caption and program totals differ")
if failures:
    print("FAILED:\n  " + "\n  ".join(failures))
    sys.exit(1)
print("passed")
PY
touch "$work/passed"
