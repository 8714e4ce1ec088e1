#!/usr/bin/env bash
# End to end in tmux: the run interrupted or hindered from outside, as a user meets it.
#   1. kill -TSTP from an interactive shell while the comment prompt is open: the shell gets
#      its terminal back with everything the program turned on turned off (alternate screen,
#      keypad mode, mouse reports, the cursor's shape; the cursor shown, stty as before); fg
#      brings the screen back whole with those modes on, and the prompt goes on.
#   2. SIGTRAP and SIGSYS end the program with the terminal restored.
#   3. While a save waits for another program's lock on brelv.out, SIGTERM and SIGHUP end the
#      program at once, long before the wait would run out (10 s), the terminal restored and
#      brelv.out untouched.
#   4. Where the file system has no locks (the preloaded shim), the message line says so once,
#      and every record lands.
#   5. A save over the file-size limit (ulimit -f) fails like one on a full disk; the editor
#      goes on and ends with 0.
#   6. runeloom --help into a pipe its reader has closed: exit 1 with a message, not SIGPIPE.
# Usage: terminal_interruptions.sh path/to/runeloom path/to/libruneloom_file_fault_shim.so.
# Skipped (exit 77) when tmux is not installed.
set -euo pipefail

binary=$(realpath "$1")
shim=$(realpath "$2")
program=$binary
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib/terminal_session.sh"

# The program's process in the current pane's shell.
program_pid() { pgrep -P "$(tmux display -p -t "$pane" '#{pane_pid}')" -x runeloom; }
# Alternate screen, keypad mode, any mouse reports, SGR mouse reports, cursor shown: 1 or 0 each.
modes() {
  tmux display -p -t "$pane" \
    '#{alternate_on}#{keypad_flag}#{mouse_any_flag}#{mouse_sgr_flag}#{cursor_flag}'
}
modes_are() { [ "$(modes)" = "$1" ]; }
restored() { ! screen_has "═" && modes_are 00001; }
file_is() { [ "$(cat "$run/brelv.out" 2>/dev/null)" = "$1" ]; }

# --- 1. suspended and resumed --------------------------------------------------------------------
# An interactive shell, for job control: the program stops only where a shell can continue it.
pane=suspend
run="$work/$pane"
mkdir -p "$run"
tmux new-session -d -s "$pane" -x 80 -y 25 \
  "env -u COLORTERM -u NO_COLOR LANG=C.UTF-8 LC_ALL=C.UTF-8 PS1='shell> ' bash --norc --noprofile -i"
tmux pipe-pane -t "$pane" -O "cat >>$work/$pane.bytes"
wait_until "the shell" screen_has "shell>"
text "cd $run && stty -g >stty-before && $program --terminal"
keys Enter
wait_until_ready
modes_are 11110 || fail "modes $(modes) while the editor runs, expected 11110"
keys Space F2
wait_until "the comment prompt" screen_has "Message: Char #1"
wait_until "the prompt's cursor" modes_are 11111
before_stop=$(stat -c %s "$work/$pane.bytes")
kill -TSTP "$(program_pid)"
wait_until "the shell after the stop" screen_has "Stopped"
wait_until "the terminal's modes turned off" modes_are 00001
# The cursor's shape back to the terminal's own (tmux-256color's Se).
tail -c +$((before_stop + 1)) "$work/$pane.bytes" | grep -qF $'\e[2 q' ||
  fail "the cursor's shape was not reset before the stop"
text "stty -g >stty-stopped"
keys Enter
wait_until "stty in the shell" test -s "$run/stty-stopped"
cmp -s "$run/stty-before" "$run/stty-stopped" || fail "stty differs while the program is stopped"
text "fg"
keys Enter
wait_until "the prompt back after fg" screen_has "Message: Char #1"
wait_until "the modes back after fg" modes_are 11111
screen_has "Active char: 01 h   001 d" || fail "the screen did not come back whole"
text "back"
keys Enter
record=$'{QXR 001, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}{*back}\r'
wait_until "the record after fg" file_is "$record"
keys Escape
wait_until "the terminal restored at the end" restored
text 'echo "ended with $?"'  # fg's status is the program's
keys Enter
wait_until "the exit code" screen_has "ended with 0"
echo "ok: kill -TSTP gives the shell its terminal back; fg resumes the prompt and its modes"

# --- 2. crash signals ------------------------------------------------------------------------------
for signal in TRAP:133 SYS:159; do
  start "crash-${signal%:*}" 80 25 -- --terminal
  wait_until_ready
  kill -s "${signal%:*}" "$(program_pid)"
  expect_exit "${signal#*:}"
  wait_until "the restored terminal after SIG${signal%:*}" restored
  cmp -s "$run/stty-before" "$run/stty-after" || fail "stty differs after SIG${signal%:*}"
done
echo "ok: SIGTRAP and SIGSYS restore the terminal"

# --- 3. a signal while the save waits for the lock -------------------------------------------------
# kWait (8 s) is shorter than the lock's wait (10 s): an end that waited for the lock fails.
for signal in TERM:143 HUP:129; do
  start "lock-${signal%:*}" 80 25 -- --terminal
  printf 'earlier\r\n' >"$run/brelv.out"
  # The holder is the sleep itself, so that killing it lets go of the lock and of the test's
  # output, which CTest waits for.
  (exec 9<>"$run/brelv.out" && flock 9 && exec sleep 600) </dev/null >/dev/null 2>&1 &
  holder=$!
  wait_until_ready
  keys F2
  wait_until "the comment prompt" screen_has "Message: Char #1"
  keys Enter
  pid=$(program_pid)
  waiting() { local fd; for fd in /proc/"$pid"/fd/*; do [[ $(readlink "$fd" 2>/dev/null) == */brelv.out ]] && return 0; done; return 1; }
  wait_until "the save waiting for the lock" waiting
  kill -s "${signal%:*}" "$pid"
  expect_exit "${signal#*:}"
  kill "$holder"
  wait "$holder" 2>/dev/null || true
  wait_until "the restored terminal after SIG${signal%:*}" restored
  file_is $'earlier\r' || fail "brelv.out changed"
done
echo "ok: SIGTERM and SIGHUP end a save that waits for the lock at once"

# --- 4. no file locks --------------------------------------------------------------------------------
start nolocks 80 25 "LD_PRELOAD=$shim" RUNELOOM_SHIM_NO_LOCKS=1 -- --terminal
wait_until_ready
keys F2
wait_until "the comment prompt" screen_has "Message: Char #1"
keys Enter
wait_until "the note" screen_has "Message: Saved without a lock"
keys F2
wait_until "the comment prompt" screen_has "Message: Char #1"
keys Enter
record=$'{QXR 001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}{*Char #1}\r'
wait_until "both records" file_is "$record"$'\n'"$record"
! screen_has "Saved without a lock" || fail "the note came twice"
keys Escape
expect_exit 0
echo "ok: without file locks the message line says so once, and the records land"

# --- 5. the file-size limit --------------------------------------------------------------------------
printf 'ulimit -f 1\nexec "$@"\n' >"$work/limited.sh"
binary="bash $work/limited.sh $program"
start limited 80 25 -- --terminal
binary=$program
earlier=$(printf '%01000d' 0)
printf '%s' "$earlier" >"$run/brelv.out"
wait_until_ready
keys F2
wait_until "the comment prompt" screen_has "Message: Char #1"
keys Enter
wait_until "the failure in the log window" \
  screen_has "║Save failed: brelv.out: File too large (record not saved)"
text '='
expect_active "02 h   002 d"
keys Escape
expect_exit 0
file_is "$earlier" || fail "brelv.out changed"
echo "ok: a save over the file-size limit fails and the editor goes on"

# --- 6. help into a closed pipe ----------------------------------------------------------------------
# The reader is gone before the program writes.
{
  sleep 0.5
  code=0
  "$program" --help 2>"$work/help-stderr" || code=$?
  echo "$code" >"$work/help-code"
} | true
[ "$(cat "$work/help-code")" = 1 ] || fail "--help into a closed pipe: exit $(cat "$work/help-code")"
grep -qx "runeloom: cannot write to standard output" "$work/help-stderr" ||
  fail "--help into a closed pipe: no message"
echo "ok: --help into a closed pipe exits 1"
