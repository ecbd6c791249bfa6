#!/usr/bin/env bash
# Peak memory and time of vesmar-report on a log folder where one daily file is a sparse file
# of SIZE (default 6G): a file that costs nothing to make and, read whole, would cost its size in
# memory. Prints /usr/bin/time's maximum resident set size and elapsed time for the today view
# (the huge file is today's Caption file) and for the month view around it.
# Usage: bench/huge_log_memory.sh PATH/TO/vesmar-report [SIZE]
set -euo pipefail
report=${1:?path to vesmar-report}
size=${2:-6G}
dir=$(mktemp -d "${TMPDIR:-/tmp}/vesmar-huge.XXXXXX")
trap 'rm -rf "$dir"' EXIT

truncate -s "$size" "$dir/27_03_05_Caption.log"
# A real Filename file beside it: "Vesmar", one record "ab" with 9 seconds.
printf 'V\000e\000s\000m\000a\000r\000\001\000\000\000\003\000\000\000a\000b\000\000\000\011\000\000\000\000\000\000\000' \
  >"$dir/27_03_05_Filename.log"

for view in today month; do
  /usr/bin/time -f "$view: max RSS %M KiB, %e s elapsed, exit %x" \
    "$report" --log-dir "$dir" --date 2027-03-05 --format csv "$view" >/dev/null 2>"$dir/err" || true
  grep -v '^vesmar-report: ' "$dir/err" || true
  grep -m1 '^vesmar-report: ' "$dir/err" || true
done
