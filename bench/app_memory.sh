#!/usr/bin/env bash
# Memory and CPU time of the running program, all its processes together (the web engine's
# helpers included): PSS from /proc/PID/smaps_rollup right after start and after MINUTES of
# recording with the window minimised, and the CPU time spent over those minutes.
# Runs the real `vesmar` at its real 3-second tick on a private Xvfb with openbox.
# Usage: bench/app_memory.sh BUILD_DIR [MINUTES]   (default 60)
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd)
minutes=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
exec "$root/tests/app/run-on-xvfb.sh" --wm bash -s "$build" "$minutes" <<'INNER'
set -euo pipefail
build=$1 minutes=$2
"$build/app/vesmar" >"$HOME/vesmar.log" 2>&1 &
main=$!

tree() {  # the program and every descendant
  local pids=("$1") i=0
  while [ $i -lt ${#pids[@]} ]; do
    for child in $(cat /proc/"${pids[$i]}"/task/*/children 2>/dev/null); do pids+=("$child"); done
    i=$((i + 1))
  done
  echo "${pids[@]}"
}
pss() {  # kB per process and in all
  local total=0 kb
  for pid in $(tree "$main"); do
    kb=$(awk '/^Pss:/ {print $2}' /proc/"$pid"/smaps_rollup 2>/dev/null || echo 0)
    printf '  %-28s %8s kB\n' "$(tr '\0' ' ' </proc/"$pid"/cmdline | cut -c1-60 | awk '{print $1" "$2}' | sed 's|.*/||')" "$kb"
    total=$((total + kb))
  done
  echo "  total PSS: $total kB"
}
cputicks() {  # utime + stime of the live processes, plus what ended children left in cutime/cstime
  local sum=0
  for pid in $(tree "$main"); do
    sum=$((sum + $(awk '{print $14 + $15 + $16 + $17}' /proc/"$pid"/stat 2>/dev/null || echo 0)))
  done
  echo "$sum"
}

sleep 20
wid=$(xdotool search --sync --name '^Logging Application Time$' | head -n1)
echo "== $(date -u +%FT%TZ) after start (20 s)"
pss
xdotool windowminimize "$wid"
sleep 5
ticks0=$(cputicks)
sleep $((minutes * 60))
ticks1=$(cputicks)
hz=$(getconf CLK_TCK)
echo "== $(date -u +%FT%TZ) after $minutes min minimised"
pss
echo "  CPU time over $minutes min: $(( (ticks1 - ticks0) * 1000 / hz )) ms"
echo "  log files: $(ls "$HOME"/Documents/Vesmar/Log/)"
kill -TERM "$main"
wait "$main" || true
INNER
