#!/usr/bin/env bash
# vesmar.exe's window under wine, clicked as a person would (xdotool on the X display, openbox
# managing the windows), over a made-up month of daily files: the banner and the five cells
# carry their texts; each statistics cell shows the title line that vesmar-report.exe prints for
# the same view and files; "Option" opens the options dialog with its three check boxes, whose
# flags hold for the run. With SHOT=FILE.png it also saves the window after "This month
# statistics" (scripts/screenshots-windows.sh).
# Usage: run-on-xvfb.sh --wm gui-test.sh VESMAR_EXE VESMAR_REPORT_EXE WINDOW_PROBE_EXE FIXTURE_EXE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/windows/wine-test-prefix.sh
. "$here/wine-test-prefix.sh"
[ $# -eq 4 ] || {
  echo "usage: $0 VESMAR_EXE VESMAR_REPORT_EXE WINDOW_PROBE_EXE FIXTURE_EXE" >&2
  exit 2
}
make_wine_prefix
link_cjk_fonts
cp "$1" "$2" "$3" "$4" "$wine_dir/"
vesmar_exe="$wine_dir/$(basename "$1")"
report_exe="$wine_dir/$(basename "$2")"
probe_exe="$wine_dir/$(basename "$3")"
fixture_exe="$wine_dir/$(basename "$4")"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

wine_user "$fixture_exe"
# What the window must show, from the same files through the other program. The fixture's
# seconds are whole minutes, so the seconds vesmar.exe itself records in its first minute do not
# change a total as the title line shows it.
declare -A expected
for view in today week 7days month; do
  expected[$view]=$(wine_user "$report_exe" --format json "$view" | jq -r .title)
done

wine_user "$vesmar_exe" >"$wine_dir/vesmar.log" 2>&1 &
vesmar_job=$!
started=$(date +%s)

texts() {  # texts CLASS [TITLE]: the window's texts (see WindowProbe.cpp)
  wine_user "$probe_exe" texts "$@" | tr -d '\r'
}
text_of() {  # text_of TEXTS ID: the text of the child with that id
  awk -F'\t' -v id="$2" '$1 == id { print $5; exit }' <<<"$1"
}
click() {  # click TEXTS ID: a left click in the middle of the child with that id
  local at
  at=$(awk -F'\t' -v id="$2" '$1 == id { print $3; exit }' <<<"$1")
  [ -n "$at" ] || {
    fail "no control $2 to click"
    return
  }
  # shellcheck disable=SC2086
  xdotool mousemove --sync $at click 1
}
check_text() {  # check_text TEXTS ID EXPECTED
  local got
  got=$(text_of "$1" "$2")
  [ "$got" = "$3" ] || fail "control $2 shows '$got', not '$3'"
}

main=$(texts VesmarMainWindow) || {
  fail "vesmar.exe's window did not appear"
  cat "$wine_dir/vesmar.log" >&2
  exit 1
}
if [ -n "${SHOT:-}" ]; then
  # Tall enough for both tables and both pies of the month.
  xdotool search --name '^Logging Application Time$' windowsize --sync 1095 1300
  # Wine learns of the new size after the X server: the controls have moved once it has.
  before=$(grep '^rect' <<<"$main")
  for _ in $(seq 50); do
    main=$(texts VesmarMainWindow)
    [ "$(grep '^rect' <<<"$main")" != "$before" ] && break
    sleep 0.1
  done
fi
[ "$(sed -n 's/^title\t//p' <<<"$main")" = "Logging Application Time" ] ||
  fail "the window's title is not 'Logging Application Time'"
check_text "$main" 1100 "Logging Your Computer Activities"
cells=(1101 "Today statistics" today 1102 "This week statistics" week
  1103 "7 days statistics" 7days 1104 "This month statistics" month)
for ((i = 0; i < ${#cells[@]}; i += 3)); do
  check_text "$main" "${cells[i]}" "${cells[i + 1]}"
done
check_text "$main" 1105 "Option"

# Each statistics cell: the report pane (1110) shows the view's title line.
for ((i = 0; i < ${#cells[@]}; i += 3)); do
  id=${cells[i]} view=${cells[i + 2]}
  click "$main" "$id"
  shown=""
  for _ in $(seq 50); do
    shown=$(text_of "$(texts VesmarMainWindow)" 1110)
    [ "$shown" = "${expected[$view]}" ] && break
    sleep 0.2
  done
  [ "$shown" = "${expected[$view]}" ] ||
    fail "after '${cells[i + 1]}' the pane shows '$shown', not '${expected[$view]}'"
  if [ "$view" = month ] && [ -n "${SHOT:-}" ]; then
    # Written by the wine user into the prefix, then copied out.
    if wine_user "$probe_exe" shot VesmarMainWindow 'C:\shot.png'; then
      cp "$VESMAR_WINEPREFIX/drive_c/shot.png" "$SHOT"
    else
      fail "no screenshot of the window"
    fi
  fi
done

# "Option": the dialog with its three check boxes, all clear at first; a box checked and kept
# with OK is checked when the dialog opens again.
option_boxes=(1000 "점심시간도 로깅 사용" 1001 "9시이전 18시 이후에도 로깅 사용"
  1002 "주말(토, 일) 도 로깅 사용")
click "$main" 1105
if dialog=$(texts '#32770' Option); then
  for ((i = 0; i < ${#option_boxes[@]}; i += 2)); do
    check_text "$dialog" "${option_boxes[i]}" "${option_boxes[i + 1]}"
    [ "$(awk -F'\t' -v id="${option_boxes[i]}" '$1 == id { print $4 }' <<<"$dialog")" = 0 ] ||
      fail "check box ${option_boxes[i]} is not clear at the first opening"
  done
  click "$dialog" 1000
  click "$dialog" 1
  wine_user "$probe_exe" gone '#32770' Option || fail "OK did not close the options dialog"
  click "$main" 1105
  if dialog=$(texts '#32770' Option); then
    [ "$(awk -F'\t' '$1 == 1000 { print $4 }' <<<"$dialog")" = 1 ] ||
      fail "the flag checked with OK is not held when the dialog opens again"
    click "$dialog" 2
    wine_user "$probe_exe" gone '#32770' Option || fail "Cancel did not close the options dialog"
  else
    fail "the options dialog did not open a second time"
  fi
else
  fail "'Option' did not open the options dialog"
fi

elapsed=$(($(date +%s) - started))
if [ "$failures" -gt 0 ] && [ "$elapsed" -ge 60 ]; then
  echo "note: the clicks took ${elapsed} s; after 60 s vesmar.exe's own seconds can change a" \
    "title line's minutes" >&2
fi
wine_user taskkill /im "$(basename "$vesmar_exe")" >/dev/null 2>&1 || true
wait_for_exit "$vesmar_job" 30 || fail "vesmar.exe did not end when its window was closed"
exit "$failures"
