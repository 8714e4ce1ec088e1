#!/usr/bin/env bash
# The running window front end's cost at rest: CPU used while the editor waits for a key for
# 10 s (goal: under 0.5% of one core) and its peak resident memory. Runs the real program under
# a private Xvfb. Usage: bench/window_idle.sh path/to/runeloom [seconds]
set -euo pipefail

binary=$(realpath "$1")
seconds=${2:-10}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done

source "$(dirname "$0")/../tests/e2e/lib/xvfb_session.sh"
start_session

(cd "$work" && exec "$binary" --window >/dev/null 2>&1) &
program_pid=$!
until xdotool search --pid "$program_pid" --classname runeloom >/dev/null 2>&1; do sleep 0.05; done
sleep 1  # let the first frames settle

ticks() { awk '{print $14 + $15}' "/proc/$program_pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
start=$(date +%s.%N)
sleep "$seconds"
after=$(ticks)
end=$(date +%s.%N)
peak_kib=$(awk '/VmHWM/ {print $2}' "/proc/$program_pid/status")

awk -v t="$((after - before))" -v hz="$hz" -v s="$start" -v e="$end" -v kib="$peak_kib" 'BEGIN {
  printf "idle CPU over %.1f s: %.2f%% of one core (goal under 0.5%%)\n", e - s, 100 * t / hz / (e - s)
  printf "peak resident memory: %.1f MiB\n", kib / 1024
}'
