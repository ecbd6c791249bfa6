#!/bin/sh
# vesmar-report on a folder where a daily file is a sparse 6 GiB: the file is refused unread with
# the storage message on standard error, and the report of the rest comes out, exit status 0.
# Usage: huge-log-file.sh path/to/vesmar-report
set -eu
report=$1
dir=$(mktemp -d "${TMPDIR:-/tmp}/vesmar-huge.XXXXXX")
trap 'rm -rf "$dir"' EXIT

truncate -s 6G "$dir/27_03_05_Caption.log"
# "Vesmar", one record: key "ab" (3 units with the zero unit), 9 seconds.
printf 'V\000e\000s\000m\000a\000r\000\001\000\000\000\003\000\000\000a\000b\000\000\000\011\000\000\000\000\000\000\000' \
  >"$dir/27_03_05_Filename.log"

status=0
"$report" --log-dir "$dir" --date 2027-03-05 --format csv today >"$dir/out" 2>"$dir/err" || status=$?
test "$status" -eq 0
test "$(cat "$dir/err")" = "vesmar-report: Could not read $dir/27_03_05_Caption.log: File too large"
test "$(cat "$dir/out")" = "$(printf 'kind,key,seconds\r\nFilename,ab,9\r')"
