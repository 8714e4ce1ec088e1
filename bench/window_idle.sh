#!/usr/bin/env bash
# The running window front end's cost at rest, under a private Xvfb at scale 2: CPU used while
# the editor waits for a key (goal: under 0.5% of one core), wake-ups per second, counted as the
# voluntary context switches of all its threads from /proc (goal: at most 1 per second; the
# editor's screen shows no cursor and nothing blinks), and its peak resident memory.
# Usage: bench/window_idle.sh path/to/runeloom [seconds] [more options for runeloom]
set -euo pipefail

binary=$(realpath "$1")
seconds=${2:-10}
shift $(($# < 2 ? $# : 2))
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done

# shellcheck source=../tests/e2e/lib/xvfb_session.sh
source "$(dirname "$0")/../tests/e2e/lib/xvfb_session.sh"
start_session

(cd "$work" && exec "$binary" --window "$@" >/dev/null 2>&1) &
program_pid=$!
until xdotool search --pid "$program_pid" --classname runeloom >/dev/null 2>&1; do sleep 0.05; done
sleep 1  # let the first frames settle

ticks() { awk '{print $14 + $15}' "/proc/$program_pid/stat"; }
switches() { cat /proc/"$program_pid"/task/*/status | awk '/^voluntary_ctxt_switches/ {n += $2} END {print n}'; }
hz=$(getconf CLK_TCK)
before=$(ticks) switches_before=$(switches)
start=$(date +%s.%N)
sleep "$seconds"
after=$(ticks) switches_after=$(switches)
end=$(date +%s.%N)
peak_kib=$(awk '/VmHWM/ {print $2}' "/proc/$program_pid/status")

awk -v t="$((after - before))" -v hz="$hz" -v s="$start" -v e="$end" -v kib="$peak_kib" \
  -v w="$((switches_after - switches_before))" 'BEGIN {
  printf "idle CPU over %.1f s: %.2f%% of one core (goal under 0.5%%)\n", e - s, 100 * t / hz / (e - s)
  printf "wake-ups while idle: %.2f per second (voluntary context switches; goal at most 1)\n", w / (e - s)
  printf "peak resident memory: %.1f MiB\n", kib / 1024
}'
