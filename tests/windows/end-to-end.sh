#!/usr/bin/env bash
# The Windows program from end to end under wine: vesmar.exe records while the focus moves
# between two windows of another program whose captions hold non-ASCII text, and the day's files
# are then read back through vesmar-report.exe for the captions, the seconds and the executable
# names. Runs on its own virtual display with openbox (run-on-xvfb.sh --wm) and in its own wine
# prefix, so that it can run beside other tests.
# Usage: run-on-xvfb.sh --wm end-to-end.sh VESMAR_EXE VESMAR_REPORT_EXE CAPTION_WINDOW_EXE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/windows/wine-test-prefix.sh
. "$here/wine-test-prefix.sh"
[ $# -eq 3 ] || {
  echo "usage: $0 VESMAR_EXE VESMAR_REPORT_EXE CAPTION_WINDOW_EXE" >&2
  exit 2
}
vesmar=$1 report=$2 caption_window=$3

make_wine_prefix
# Two programs: the same window under two executable names, one of them not ASCII, so that the
# programs' table tells them apart and shows that the name survives the trip into the file.
program_a="caption-window.exe"
program_b="fenêtre-날씨.exe"
caption_a="Ärger über Öl — 한글 [window a]"
caption_b="日本語のメモ • ∑ [window b]"
cp "$caption_window" "$wine_dir/$program_a"
cp "$caption_window" "$wine_dir/$program_b"
cp "$vesmar" "$report" "$wine_dir/"
vesmar_exe="$wine_dir/$(basename "$vesmar")"
report_exe="$wine_dir/$(basename "$report")"

find_window() {  # the X window whose name matches $1, waited for
  local id=""
  for _ in $(seq 300); do
    id=$(xdotool search --name "$1" 2>/dev/null | head -n1) && [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || {
    echo "no window named '$1' appeared" >&2
    exit 1
  }
  echo "$id"
}

wait_active() {  # waits until the X window $1 has the focus
  for _ in $(seq 100); do
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && return
    sleep 0.1
  done
}

# Each window takes the focus when it is shown, which may be well after it is made: the next one
# starts once it has, so that none takes the focus back while the test moves it.
wine_user "$vesmar_exe" >"$wine_dir/vesmar.log" 2>&1 &
vesmar_job=$!
wait_active "$(find_window '^Logging Application Time$')"
# Every test window closes itself after this long, should the test die without closing it.
limit=180
wine_user "$wine_dir/$program_a" "$caption_a" "$limit" >/dev/null 2>&1 &
window_a=$(find_window '\[window a\]')
wait_active "$window_a"
wine_user "$wine_dir/$program_b" "$caption_b" "$limit" >/dev/null 2>&1 &
window_b=$(find_window '\[window b\]')
wait_active "$window_b"

# Each step gives one window the focus for a while; the seconds are counted here, on the clock
# of the test, from one move of the focus to the next.
seconds_a=0 seconds_b=0
focus_for() {  # focus_for a|b SECONDS
  local window=$window_a
  [ "$1" = b ] && window=$window_b
  xdotool windowactivate --sync "$window"
  local start end
  start=$(date +%s%N)
  sleep "$2"
  end=$(date +%s%N)
  local spent=$(((end - start) / 1000000000))
  if [ "$1" = a ]; then seconds_a=$((seconds_a + spent)); else seconds_b=$((seconds_b + spent)); fi
}
focus_for a 12
focus_for b 15
focus_for a 9

# Closing the window ends Vesmar, which saves the day first.
wine_user taskkill /im "$(basename "$vesmar_exe")" >/dev/null 2>&1 || true
if ! wait_for_exit "$vesmar_job" 30; then
  echo "vesmar.exe did not end cleanly when its window was closed:" >&2
  cat "$wine_dir/vesmar.log" >&2
  exit 1
fi

json=$(wine_user "$report_exe" --format json today 2>/dev/null)
echo "$json"
seconds_of() {  # seconds_of caption|filename KEY: the key's seconds, or nothing
  jq -r --arg table "$1" --arg key "$2" '.[$table].entries[] | select(.key == $key) | .seconds' \
    <<<"$json"
}

failures=0
# The day's two files, under the names Linux gives them, in the user's Documents.
date=$(jq -r .from <<<"$json")
for kind in Caption Filename; do
  file="$wine_documents/Vesmar/Log/${date:2:2}_${date:5:2}_${date:8:2}_$kind.log"
  [ -f "$file" ] || {
    echo "FAIL: no $file" >&2
    failures=$((failures + 1))
  }
done
check() {  # check TABLE KEY EXPECTED_SECONDS
  local got
  got=$(seconds_of "$1" "$2")
  # Every tick credits its 3 s to the window in front when it fires: the tick at either end of
  # a span may go to the neighbour, and a tick that wine delays under load only credits less.
  if [ -z "$got" ] || [ "$got" -lt $(($3 - 6)) ] || [ "$got" -gt $(($3 + 3)) ]; then
    echo "FAIL: $1 '$2': ${got:-absent} seconds, the test counted $3" >&2
    failures=$((failures + 1))
  fi
}
check caption "$caption_a" "$seconds_a"
check caption "$caption_b" "$seconds_b"
check filename "$program_a" "$seconds_a"
check filename "$program_b" "$seconds_b"
# A program is credited what its one window is.
for pair in "$caption_a|$program_a" "$caption_b|$program_b"; do
  if [ "$(seconds_of caption "${pair%%|*}")" != "$(seconds_of filename "${pair##*|}")" ]; then
    echo "FAIL: '${pair##*|}' and its window's caption differ in seconds" >&2
    failures=$((failures + 1))
  fi
done
exit "$failures"
