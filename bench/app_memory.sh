#!/usr/bin/env bash
# Memory and CPU time of the running program, all its processes together (the web engine's
# helpers included): PSS from /proc/PID/smaps_rollup right after start and after MINUTES of
# recording with the window minimised, and the CPU time spent over those minutes. PSS shares
# library pages among every process that maps them: run it while no other Qt WebEngine program
# runs, or read the private figure, which does not depend on other processes.
# Runs the real `vesmar` at its real 3-second tick on a private Xvfb with openbox.
# Usage: bench/app_memory.sh BUILD_DIR [MINUTES [PROGRAM ARGS...]]
#   MINUTES defaults to 60, PROGRAM to BUILD_DIR/app/vesmar (or e.g. BUILD_DIR/bench/app_baseline_widget).
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd)
minutes=${2:-60}
shift $(( $# < 2 ? $# : 2 ))
[ $# -gt 0 ] || set -- "$build/app/vesmar"
root=$(cd "$(dirname "$0")/.." && pwd)
exec "$root/tests/app/run-on-xvfb.sh" --wm bash -s "$minutes" "$@" <<'INNER'
set -euo pipefail
minutes=$1
shift
"$@" >"$HOME/program.log" 2>&1 &
main=$!

tree() {  # the program and every descendant
  local pids=("$1") i=0
  while [ $i -lt ${#pids[@]} ]; do
    for child in $(cat /proc/"${pids[$i]}"/task/*/children 2>/dev/null); do pids+=("$child"); done
    i=$((i + 1))
  done
  echo "${pids[@]}"
}
pss() {  # PSS and unique (private) memory in kB, per process and in all
  local total=0 unique=0 kb private
  for pid in $(tree "$main"); do
    kb=$(awk '/^Pss:/ {print $2}' /proc/"$pid"/smaps_rollup 2>/dev/null || echo 0)
    private=$(awk '/^Private_(Clean|Dirty):/ {s += $2} END {print s + 0}' /proc/"$pid"/smaps_rollup 2>/dev/null || echo 0)
    printf '  %-36s PSS %8s kB  private %8s kB\n' \
      "$(tr '\0' ' ' </proc/"$pid"/cmdline | awk '{print $1" "$2}' | sed 's|^[^ ]*/||')" "$kb" "$private"
    total=$((total + kb))
    unique=$((unique + private))
  done
  echo "  total PSS: $total kB, private: $unique kB"
}
cputicks() {  # utime + stime of the live processes, plus what ended children left in cutime/cstime
  local sum=0
  for pid in $(tree "$main"); do
    sum=$((sum + $(awk '{print $14 + $15 + $16 + $17}' /proc/"$pid"/stat 2>/dev/null || echo 0)))
  done
  echo "$sum"
}

sleep 20
wid=$(xdotool search --sync --name '^Logging Application Time' | head -n1)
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
echo "  log files: $(ls "$HOME"/Documents/Vesmar/Log/ 2>/dev/null | tr '\n' ' ')"
kill -TERM "$main"
wait "$main" || true
INNER
