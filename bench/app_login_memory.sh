#!/usr/bin/env bash
# The login path's memory and wake-ups: the real `vesmar --minimized` on a private Xvfb with
# openbox, its PSS and private memory (the program and every child, the web engine's included)
# and its wake-ups a second while minimised, on two paths:
#   minimized  started minimised and never shown: measured SECONDS after the start;
#   shown      started minimised, restored (the page loads), minimised again 20 s later, without
#              a view: measured SECONDS after that.
# Wake-ups are the context switches of every thread of every process of the tree (voluntary and
# not) over the 30 s before the PSS is read, divided by 30. PSS shares library pages among the
# processes that map them: run it while no other Qt WebEngine program runs.
# Usage: bench/app_login_memory.sh BUILD_DIR [minimized|shown] [SECONDS]
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd)
path=${2:-minimized}
seconds=${3:-60}
case "$path" in minimized | shown) ;; *) echo "path: minimized or shown" >&2; exit 2 ;; esac
[ "$seconds" -ge 30 ] || { echo "SECONDS: at least 30" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
exec "$root/tests/app/run-on-xvfb.sh" --wm bash -s "$path" "$seconds" "$build/app/vesmar" <<'INNER'
set -euo pipefail
path=$1 seconds=$2 program=$3
"$program" --minimized >"$HOME/program.log" 2>&1 &
main=$!

tree() {  # the program and every descendant
  local pids=("$1") i=0
  while [ $i -lt ${#pids[@]} ]; do
    for child in $(cat /proc/"${pids[$i]}"/task/*/children 2>/dev/null); do pids+=("$child"); done
    i=$((i + 1))
  done
  echo "${pids[@]}"
}
pss() {  # PSS and private memory in kB, per process and in all
  local total=0 unique=0 kb private count=0
  for pid in $(tree "$main"); do
    kb=$(awk '/^Pss:/ {print $2}' /proc/"$pid"/smaps_rollup 2>/dev/null || echo 0)
    private=$(awk '/^Private_(Clean|Dirty):/ {s += $2} END {print s + 0}' /proc/"$pid"/smaps_rollup 2>/dev/null || echo 0)
    printf '  %-36s PSS %8s kB  private %8s kB\n' \
      "$(tr '\0' ' ' </proc/"$pid"/cmdline | awk '{print $1" "$2}' | sed 's|^[^ ]*/||')" "$kb" "$private"
    total=$((total + kb))
    unique=$((unique + private))
    count=$((count + 1))
  done
  echo "  processes: $count, total PSS: $total kB, private: $unique kB"
}
switches() {  # context switches of every thread of the tree so far
  local sum=0
  for pid in $(tree "$main"); do
    for status in /proc/"$pid"/task/*/status; do
      sum=$((sum + $(awk '/ctxt_switches/ {s += $2} END {print s + 0}' "$status" 2>/dev/null || echo 0)))
    done
  done
  echo "$sum"
}

wid=$(timeout 60 xdotool search --sync --name '^Logging Application Time' | head -n1) || {
  echo "the window did not appear within 60 s" >&2
  exit 1
}
if [ "$path" = shown ]; then
  sleep 5
  xdotool windowactivate "$wid" 2>/dev/null || xdotool windowmap "$wid"
  sleep 20
  echo "== shown for 20 s"
  pss
  xdotool windowminimize "$wid"
fi
sleep $((seconds - 30))
before=$(switches)
sleep 30
after=$(switches)
echo "== path $path: $seconds s minimised"
pss
echo "  wake-ups: $(( (after - before) / 30 )) a second (context switches over 30 s)"
kill -TERM "$main"
wait "$main" || true
INNER
