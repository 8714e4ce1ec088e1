#!/usr/bin/env bash
# The running window front end's cost at rest, under a private Xvfb at scale 2: CPU used while
# the editor waits for a key (goal: under 0.5% of one core), wake-ups per second, counted as the
# voluntary context switches of all its threads from /proc (goal: none while nothing blinks; the
# editor's screen shows no cursor and nothing blinks), and its peak resident memory. Each figure
# is printed beside gbdfed's (Debian's GTK bitmap font editor, on a BDF of the standard font from
# runeloom-font), measured the same way in the same run, when gbdfed is installed.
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

# Measures the program started by the command given; prints "CPU% wake-ups/s peak-MiB".
measure() {
  (cd "$work" && exec "$@" >/dev/null 2>&1) &
  program_pid=$!
  until xdotool search --onlyvisible --pid "$program_pid" >/dev/null 2>&1; do sleep 0.05; done
  sleep 1  # let the first frames settle
  local hz before after switches_before switches_after start end peak_kib
  hz=$(getconf CLK_TCK)
  ticks() { awk '{print $14 + $15}' "/proc/$program_pid/stat"; }
  switches() { cat /proc/"$program_pid"/task/*/status | awk '/^voluntary_ctxt_switches/ {n += $2} END {print n}'; }
  before=$(ticks) switches_before=$(switches)
  start=$(date +%s.%N)
  sleep "$seconds"
  after=$(ticks) switches_after=$(switches)
  end=$(date +%s.%N)
  peak_kib=$(awk '/VmHWM/ {print $2}' "/proc/$program_pid/status")
  stop_process "$program_pid"
  program_pid=""
  awk -v t="$((after - before))" -v hz="$hz" -v s="$start" -v e="$end" -v kib="$peak_kib" \
    -v w="$((switches_after - switches_before))" \
    'BEGIN { printf "%.2f %.2f %.1f %.1f\n", 100 * t / hz / (e - s), w / (e - s), kib / 1024, e - s }'
}

read -r cpu wakeups peak elapsed < <(measure "$binary" --window --scale 2 "$@")
peer=""
if command -v gbdfed >/dev/null && "$(dirname "$binary")/runeloom-font" -q -o "$work/peer.bdf" /dev/null; then
  read -r peer_cpu peer_wakeups peer_peak _ < <(measure gbdfed "$work/peer.bdf")
  peer=yes
fi

beside() { [ -n "$peer" ] && printf '  | gbdfed %s' "$1"; echo; }
printf "idle CPU over %.1f s: %s%% of one core (goal under 0.5%%)" "$elapsed" "$cpu"
beside "${peer_cpu:-}%"
printf "wake-ups while idle: %s per second (voluntary context switches; goal 0 while nothing blinks)" "$wakeups"
beside "${peer_wakeups:-} per second"
printf "peak resident memory: %s MiB" "$peak"
beside "${peer_peak:-} MiB"
