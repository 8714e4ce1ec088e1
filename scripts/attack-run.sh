#!/usr/bin/env bash
# The attack run whose figures the README's reliability section gives: the real program in tmux,
# as users run it.
#   1. Eight editors save into one brelv.out at once, 50 rounds of F2 and Enter each, with file
#      locks and without them (the preloaded shim makes flock fail with ENOLCK): how many of
#      the 400 records land, and how many lines are not whole records.
#   2. A signal at each step of a save (strace, attached to the running program, delivers it
#      as the program enters the step's system call), into a plain brelv.out and into one whose
#      end-of-file mark is followed by more bytes than the record: what brelv.out holds after,
#      and the exit code.
#   3. With --fuzz [seconds]: every fuzz target for that long (scripts/run-fuzzers.sh; 600 s
#      each when no time is given), with its runs and executions per second.
# Usage: scripts/attack-run.sh [--fuzz [seconds]]   (builds build/ first; RUNELOOM=path/to/runeloom
# measures another build)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

fuzz_seconds=""
if [ "${1:-}" = --fuzz ]; then
  fuzz_seconds=${2:-600}
fi
for tool in tmux strace; do
  command -v "$tool" >/dev/null || { echo "$tool is needed" >&2; exit 2; }
done

cmake --build build --target runeloom runeloom_file_fault_shim >/dev/null
binary=$(realpath "${RUNELOOM:-build/runeloom}")
shim=$(realpath build/tests/support/libruneloom_file_fault_shim.so)
here=$root/tests/e2e
kWait=20 # read by the sourced library's waits
export kWait
# shellcheck source=../tests/e2e/lib/terminal_session.sh
source "$here/lib/terminal_session.sh"
echo "program: $binary"

# --- 1. eight editors at once ----------------------------------------------------------------------
readonly kEditors=8 kRounds=50
together() {  # the keys to every editor in one tmux command: they arrive at once
  local command=() e
  for e in $(seq "$kEditors"); do command+=(send-keys -t "$1$e" "${@:2}" ";"); done
  tmux "${command[@]}"
}
all_show() {
  local e
  for e in $(seq "$kEditors"); do
    pane="$1$e"  # named if the wait fails
    tmux capture-pane -p -t "$pane" | grep -qF "$2" || return 1
  done
}
none_show() {
  local e
  for e in $(seq "$kEditors"); do
    pane="$1$e"  # named if the wait fails
    ! tmux capture-pane -p -t "$pane" | grep -qF "$2" || return 1
  done
}
none_running() {
  local e
  for e in $(seq "$kEditors"); do
    pgrep -P "$(tmux display -p -t "$1$e" '#{pane_pid}')" -x runeloom >/dev/null && return 1
  done
  return 0
}
lines_in() { tr -cd '\n' <"$1" 2>/dev/null | wc -c; }
concurrent() {
  local label=$1 settings=$2 shared="$work/shared-$1" e round
  mkdir -p "$shared"
  for e in $(seq "$kEditors"); do
    tmux new-session -d -s "$label$e" -x 80 -y 25 \
      "env LANG=C.UTF-8 LC_ALL=C.UTF-8 $settings bash --norc --noprofile $work/run.sh $shared $binary --terminal"
  done
  wait_until "the editors of the $label run" all_show "$label" "Active char: 01 h   001 d"
  for round in $(seq "$kRounds"); do
    together "$label" F2
    wait_until "the prompts of round $round" all_show "$label" "Message: Char #1"
    # The prompt flushes the keyboard as it closes: the next F2 waits until every prompt has.
    together "$label" Enter
    wait_until "the prompts of round $round to close" none_show "$label" "Message: Char #1"
  done
  together "$label" Escape
  wait_until "the editors of the $label run to end" none_running "$label"
  local record='{QXR 001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}{*Char #1}'
  local whole other
  whole=$(grep -cxF "$record"$'\r' "$shared/brelv.out" || true)
  other=$(($(lines_in "$shared/brelv.out") - whole))
  echo "$label: $whole of $((kEditors * kRounds)) records landed, $((kEditors * kRounds - whole)) lost, $other lines not whole records"
}
concurrent locks ""
concurrent nolocks "LD_PRELOAD=$shim RUNELOOM_SHIM_NO_LOCKS=1"

# --- 2. a signal at each step of a save ------------------------------------------------------------
readonly kRecord=$'{QXR 001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}{*Char #1}\r\n'
readonly kKept=$'earlier\r\n'
kMarkTail=$'\x1A'$(printf 't%.0s' {1..100})
readonly kMarkTail
# The system calls of a save after the program has started, in order; each is made only by a
# save (the terminal's output is written with write, so a plain save's write is left out: fsync
# follows it). Over a mark: fcntl (appending off), ftruncate (the cut), pwrite64 (the record).
readonly kSteps="openat flock pread64 fcntl ftruncate pwrite64 fsync close"
outcome() {  # what brelv.out holds, in words
  local bytes before=$1
  bytes=$(od -An -v -c "$run/brelv.out" | tr -d ' \n')
  if [ "$bytes" = "$(printf '%s' "$before" | od -An -v -c | tr -d ' \n')" ]; then
    echo "old file"
  elif [ "$bytes" = "$(printf '%s' "$kKept$kRecord" | od -An -v -c | tr -d ' \n')" ]; then
    echo "whole record"
  elif [[ "$(cat "$run/brelv.out")" == "$kKept"$'\x1A'* ]]; then
    echo "old text and mark"
  else
    echo "BROKEN"
  fi
}
traced() { grep -q "^TracerPid:[[:space:]]*[1-9]" "/proc/$1/status"; }
attacked=0 broken=0
for kind in plain mark; do
  before=$kKept
  [ "$kind" = plain ] || before=$kKept$kMarkTail
  for signal in KILL TERM HUP; do
    for step in $kSteps; do
      name="step-$kind-$signal-$step"
      start "$name" 80 25 -- --terminal
      printf '%s' "$before" >"$run/brelv.out"
      wait_until_ready
      pid=$(pgrep -P "$(tmux display -p -t "$pane" '#{pane_pid}')" -x runeloom)
      strace -q -o /dev/null -p "$pid" -e trace="$step" -e inject="$step:signal=SIG$signal:when=1" &
      tracer=$!
      wait_until "strace attached" traced "$pid"
      keys F2
      # The call may come before the save too (newfstatat), and the signal end it there.
      prompt_or_ended() { has_ended || screen_has "Message: Char #1"; }
      wait_until "the comment prompt" prompt_or_ended
      has_ended || keys Enter
      saved_or_ended() { has_ended || [ "$(outcome "$before")" != "old file" ]; }
      wait_until "the save or the end" saved_or_ended
      sleep 0.2
      has_ended || keys Escape
      wait_until "the end" has_ended
      kill "$tracer" 2>/dev/null || true
      wait "$tracer" 2>/dev/null || true
      result=$(outcome "$before")
      if [ "$(exit_code)" = 0 ]; then
        # The save made no such call (fcntl, ftruncate and pwrite64 only over a mark).
        printf '%-5s SIG%-4s at %-10s -> (no such step)\n' "$kind" "$signal" "$step"
        tmux kill-session -t "$name"
        continue
      fi
      attacked=$((attacked + 1))
      [ "$result" != BROKEN ] || broken=$((broken + 1))
      printf '%-5s SIG%-4s at %-10s -> %-17s exit %s\n' "$kind" "$signal" "$step" "$result" "$(exit_code)"
      tmux kill-session -t "$name"
    done
  done
done
echo "signals at each step: $attacked runs, $broken left brelv.out broken"

# --- 3. the fuzzers ----------------------------------------------------------------------------------
if [ -n "$fuzz_seconds" ]; then
  "$root/scripts/run-fuzzers.sh" "$fuzz_seconds"
fi
