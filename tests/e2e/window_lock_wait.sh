#!/usr/bin/env bash
# End to end in a window under Xvfb: a save waits for another program's lock on brelv.out,
# and the display goes (the X server killed) meanwhile. The program ends at once with its own
# message and 74, long before the wait for the lock would run out (10 s), brelv.out untouched.
# Usage: window_lock_wait.sh path/to/runeloom. Skipped (exit 77) when Xvfb is not installed.
set -euo pipefail

binary=$(realpath "$1")
if ! command -v Xvfb >/dev/null; then
  echo "skipped: Xvfb is not installed"
  exit 77
fi
command -v xdotool >/dev/null || { echo "FAIL: xdotool is missing" >&2; exit 1; }

readonly kWait=8  # seconds: shorter than the lock's wait, so an end that waited for it fails
source "$(dirname "$0")/lib/xvfb_session.sh"
fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/run/stderr" ] && sed 's/^/  program stderr: /' "$work/run/stderr" >&2
  exit 1
}
source "$(dirname "$0")/lib/polling.sh"

has_ended() {
  local state
  state=$(ps -o stat= -p "$program_pid" 2>/dev/null) || return 0
  [[ "$state" == Z* ]]
}
window_shown() {
  ! has_ended || fail "the program ended before its window opened"
  window=$(xdotool search --onlyvisible --pid "$program_pid" --classname runeloom 2>/dev/null |
    head -n1)
  [ -n "$window" ] && xdotool windowfocus --sync "$window" 2>/dev/null
}
waiting_for_the_lock() { local fd; for fd in /proc/"$program_pid"/fd/*; do [[ $(readlink "$fd" 2>/dev/null) == */brelv.out ]] && return 0; done; return 1; }
# F2 and Enter until a save waits: keys typed before the editor's first screen are discarded.
save_waits() {
  xdotool key --window "$window" F2 2>/dev/null
  sleep 0.3
  xdotool key --window "$window" Return 2>/dev/null
  sleep 0.3
  waiting_for_the_lock
}

start_session
mkdir "$work/run"
printf 'earlier\r\n' >"$work/run/brelv.out"
# The holder is the sleep itself, so that killing it lets go of the lock and of the script's
# output, which CTest waits for.
(exec 9<>"$work/run/brelv.out" && flock 9 && exec sleep 600) </dev/null >/dev/null 2>&1 &
holder=$!
trap 'kill "$holder" 2>/dev/null; end_session' EXIT
(cd "$work/run" && exec "$binary" --window >"$work/run/stdout" 2>"$work/run/stderr") &
program_pid=$!
wait_until "the window" window_shown
wait_until "a save waiting for the lock" save_waits
kill "$xvfb_pid"
wait_until "the program to end" has_ended
code=0
wait "$program_pid" || code=$?
program_pid=""
[ "$code" -eq 74 ] || fail "exit code $code, expected 74"
grep -q "runeloom: lost the display" "$work/run/stderr" || fail "no message about the lost display"
[ "$(cat "$work/run/brelv.out")" = $'earlier\r' ] || fail "brelv.out changed"
echo "ok: the display lost while a save waits for the lock ends the program at once with 74"
