#!/bin/sh
# The Windows programs against the Linux ones, on the same week of daily files:
#   compare-windows-report.sh LINUX_BUILD WINE_RUN WINDOWS_FIXTURE_WRITER WINDOWS_REPORT
# 1. report_fixture_writer of each build writes the files (through the storage layer and the
#    system's own file system); the Windows files must be the Linux files, byte for byte.
# 2. vesmar-report of each build reads its own system's files; text, CSV, JSON and HTML of every
#    view, and the timeline, must be the same bytes. The log folder's name is not ASCII, so the
#    Windows program gets it through its UTF-16 arguments.
# Exits 77 (skipped) when LINUX_BUILD has no Linux vesmar-report or fixture writer.
set -eu
linux_build=$1
wine_run=$2
windows_writer=$3
windows_report=$4
linux_writer=$linux_build/tests/report/report_fixture_writer
linux_report=$linux_build/cli/vesmar-report
if [ ! -x "$linux_writer" ] || [ ! -x "$linux_report" ]; then
  echo "no Linux build to compare with (VESMAR_LINUX_BUILD_DIR='$linux_build')" >&2
  exit 77
fi

dir=$(mktemp -d "${TMPDIR:-/tmp}/vesmar-compare.XXXXXX")
trap 'rm -rf "$dir"' EXIT
# The Windows programs may run as another user (wine-run.sh as root): their folder is open to it.
mkdir "$dir/linux" "$dir/windows"
chmod 711 "$dir"
chmod 777 "$dir/windows"
# Both systems in the same zone, so that the timeline's local times agree.
export TZ=UTC

"$linux_writer" "$dir/linux"
"$wine_run" "$windows_writer" "Z:$dir/windows"
for file in "$dir"/linux/기록/*; do
  name=$(basename "$file")
  cmp "$file" "$dir/windows/기록/$name" || {
    echo "the daily file $name written on Windows differs from the one written on Linux" >&2
    exit 1
  }
done
test "$(ls "$dir/linux/기록" | wc -l)" -eq 17
test "$(ls "$dir/windows/기록" | wc -l)" -eq 17

failures=0
compare() {  # compare VIEW FORMAT: one report of each program, byte for byte
  "$linux_report" --log-dir "$dir/linux/기록" --date 2027-03-05 --format "$2" "$1" \
    >"$dir/out.linux" 2>"$dir/err.linux"
  "$wine_run" "$windows_report" --log-dir "Z:$dir/windows/기록" --date 2027-03-05 --format "$2" \
    "$1" >"$dir/out.windows" 2>"$dir/err.windows"
  if ! cmp -s "$dir/out.linux" "$dir/out.windows" || [ ! -s "$dir/out.linux" ]; then
    echo "== $1 $2: Windows output differs from Linux output" >&2
    diff "$dir/out.linux" "$dir/out.windows" | head -20 >&2 || true
    cat "$dir/err.windows" >&2
    failures=$((failures + 1))
  fi
}
for view in today week 7days month; do
  for format in text csv json html; do compare "$view" "$format"; done
done
for format in text csv json; do compare timeline "$format"; done
test "$failures" -eq 0
