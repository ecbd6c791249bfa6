#!/usr/bin/env bash
# Takes the screenshot of the Windows window in docs/screenshots/windows-monthStat.png: vesmar.exe
# under wine on a private virtual display with openbox, over a made-up month of daily files, after
# a click on "This month statistics" (the GUI test of tests/windows/ takes it on its way).
# Builds build/windows first (scripts/build-windows.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-windows.sh
b=build/windows
# A screen tall enough for the window to hold both tables and both pies.
VESMAR_XVFB_SCREEN=1600x1400x24 SHOT="$PWD/docs/screenshots/windows-monthStat.png" \
  tests/app/run-on-xvfb.sh --wm tests/windows/gui-test.sh "$b/winapp/vesmar.exe" \
  "$b/cli/vesmar-report.exe" "$b/tests/windows/window-probe.exe" \
  "$b/tests/windows/write-month-fixture.exe"
echo "wrote docs/screenshots/windows-monthStat.png"
