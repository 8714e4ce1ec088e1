#!/usr/bin/env bash
# End to end in a terminal: the real program in tmux at 80 x 25, typed on with send-keys as a
# user types, checked through what tmux shows (text and colours), the bytes the program sent
# to the terminal, brelv.out and the exit code.
#   1. The first screen, cell for cell with its colours, the hidden cursor; cursor moves, Space,
#      F1; an "H" drawn in a burst of keys and the nearest standard character in the 32 preview
#      cells; "<" and ">" with and without Shift, loading the glyph; F2 with a typed comment
#      (non-ASCII too) and its cursor shapes, brelv.out byte for byte; Esc with exit code 0 and
#      the sign-off on the restored terminal. Started without --terminal and without a display.
#   2. Ctrl+C ends with 255 and leaves "^C" on the restored terminal (TERM=xterm-256color);
#      a terminal without cursor addressing (TERM=dumb) is refused with exit code 2.
#   3. A terminal smaller than 80 x 25 shows the needed and the current size; resized, it shows
#      the screen, centred in a larger one.
#   4. A save that fails (brelv.out is a directory) leaves the editor running; once the
#      directory is gone, F2 saves.
#   5. SIGTERM, SIGHUP, SIGQUIT and SIGUSR1 restore the terminal (normal screen, cursor shown,
#      the terminal's modes as before) and end with 128 + the signal.
#   6. The keypad in application mode: + and - step the active code, digits and point type in
#      the comment prompt and then act as Home, End, Left, Right, Insert and Delete, in insert
#      and overwrite mode; Enter saves.
#   7. While the terminal is too small, keys other than Esc are dropped.
#   8. Three editors in one directory save at the same instant, round after round: every
#      record is in brelv.out once, whole, on a line of its own.
# A failure ends the script within seconds, and the tmux server goes with it.
# Usage: terminal_editor.sh path/to/runeloom. Skipped (exit 77) when tmux is not installed.
set -euo pipefail

binary=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=lib/terminal_session.sh
source "$here/lib/terminal_session.sh"

# --- 1. the editor at work -------------------------------------------------------------------
start main 80 25 --
wait_until_ready
actual=$(coloured_screen)
if [ "$actual" != "$(cat "$here/terminal_first_screen.txt")" ]; then
  diff <(printf '%s\n' "$actual") "$here/terminal_first_screen.txt" >&2 || true
  fail "the first screen differs from tests/e2e/terminal_first_screen.txt (< shown, > expected)"
fi
[ "$(cursor | cut -d' ' -f1)" = 0 ] || fail "the cursor is visible in the editor"
echo "ok: the first screen, text and colours, cursor hidden"

# Cursor moves: the mark, two white squares, goes with the arrows and stays inside the grid.
keys Up Left Right Right Down
mark_at() { coloured_screen | sed -n "$2p" | grep -qF "║$(printf '%*s' $((2 * $1 - 2)) '')"'{0F}■■'; }
wait_until "the mark at pixel 3, row 2" mark_at 3 4
keys Space
lit_at_mark() { coloured_screen | sed -n 4p | grep -qF '║    {7F}■■{0-}  '; }
wait_until "the lit pixel under the mark" lit_at_mark
row_value_is() { [ "$(values_row "$1")" = "$2" ]; }
wait_until "row 2's value 20h" row_value_is 2 " 20 h   032 d "
echo "ok: cursor moves, Space lights the pixel and shows its row's value"

keys F1
f1_values() {
  local row expected=(00 08 DC 33 45 AB 51 29 5F 6C 14 79 12 D7 0F 4B)
  for row in $(seq 1 16); do
    [ "$(values_row "$row" | cut -c2-3)" = "${expected[$((row - 1))]}" ] || return 1
  done
}
wait_until "the rows of the first F1 fill" f1_values
echo "ok: F1 fills the rows from the fixed sequence"

# An "H" drawn pixel by pixel, typed in one burst: a terminal cannot draw the new glyph of
# character 0, so the preview cells show the standard character nearest to it.
keys F5
burst=(Up Up Up Up Left Left Left Left Right Down Down Space)
for row in 4 5 6 7 8 9 10 11 12; do burst+=(Down Space); done
burst+=(Up Up Up Up Up)
for _ in 3 4 5 6 7; do burst+=(Right Space); done
burst+=(Up Up Up Up Space)
for row in 4 5 6 8 9 10 11 12; do
  burst+=(Down)
  [ "$row" = 8 ] && burst+=(Down)
  burst+=(Space)
done
keys "${burst[@]}"
h_values() {
  local row expected=(00 00 42 42 42 42 7E 42 42 42 42 42 00 00 00 00)
  for row in $(seq 1 16); do
    [ "$(values_row "$row" | cut -c2-3)" = "${expected[$((row - 1))]}" ] || return 1
  done
}
wait_until "the rows of the drawn H" h_values
preview=(
  '║  {7-}  {70}H  {0-}    {07}H    ║'
  '║  {7-}     {0-}         {07}║'
  '║  {70}HHHHH{0-}  {07}HHHHH  ║'
  '║  {70}HHHHH{0-}  {07}HHHHH  ║'
  '║  {70}HHHHH{0-}  {07}HHHHH  ║'
)
preview_shows() {
  local rows row
  rows=$(coloured_screen | sed -n 4,8p)
  for row in 0 1 2 3 4; do
    [[ "$(sed -n "$((row + 1))p" <<<"$rows")" == *"${preview[$row]}"* ]] || return 1
  done
}
wait_until "\"H\" in the preview cells" preview_shows
# tmux passes no pictures: the terminal is not even asked (kitty's query, Device Attributes).
! grep -qF -e $'\e_G' -e $'\e[c' -e $'\eP' "$work/main.bytes" || fail "graphics sent inside tmux"
echo "ok: a burst of keys draws an H, the preview cells show \"H\" in both colours, as text"

# "<" and ">" are the comma and full-stop keys: with Shift they step by 10. Each loads the
# glyph of the new active character: 65 is "A", so the preview shows "A" again.
text '>'
expect_active "0B h   011 d"
text '>>>>>'
expect_active "3D h   061 d"
text '....'
expect_active "41 h   065 d"
a_loaded() {
  local row expected=(00 00 10 38 6C C6 C6 FE C6 C6 C6 C6 00 00 00 00)
  for row in $(seq 1 16); do
    [ "$(values_row "$row" | cut -c2-3)" = "${expected[$((row - 1))]}" ] || return 1
  done
  [[ "$(coloured_screen | sed -n 4p)" == *'║  {7-}  {70}A  {0-}    {07}A    ║'* ]]
}
wait_until "the glyph of \"A\" loaded and in the preview" a_loaded
text '<'
expect_active "37 h   055 d"
text ','
expect_active "36 h   054 d"
text '.'
expect_active "37 h   055 d"
echo "ok: \">\" \".\" \"<\" \",\" step by 10 and 1 and load the glyph"

# F2: the comment prompt with an underline cursor, a block one in overwrite mode; typed text
# replaces the default, é is code page 437's 82h, a character it lacks is dropped.
keys F2
wait_until "the comment prompt" screen_has "Message: Char #55"
# The cursor's 0-based row 17 is layout::kPromptRow; $1 the 0-based column.
prompt_cursor() { [ "$(cursor)" = "1 $1 17" ]; }
wait_until "the cursor after the default comment" prompt_cursor 52
text 'Né 日!'
wait_until "the typed comment" screen_has "Message: Né !"
keys Home Insert
overwrite_cursor() { grep -qF $'\e[1 q' "$work/main.bytes"; }
wait_until "a block cursor in overwrite mode" overwrite_cursor
grep -qF $'\e[3 q' "$work/main.bytes" || fail "no underline cursor at the prompt"
text 'M'
wait_until "the overwritten comment" screen_has "Message: Mé !"
keys Enter
record='{QXR 055, 0, 0, 254, 198, 6, 6, 12, 24, 48, 48, 48, 48, 0, 0, 0, 0}{*M'$'\x82'' !}'$'\r\n'
saved() { [ -f "$run/brelv.out" ] && cmp -s "$run/brelv.out" <(printf '%s' "$record"); }
wait_until "brelv.out with the record" saved
wait_until "the record in the log window" screen_has "{*Mé !}"
echo "ok: F2 with a typed comment, its cursor shapes, brelv.out byte for byte"

keys Escape
expect_exit 0
expect_restored $'\nBrelvo v1.1'
echo "ok: Esc ends with 0 and leaves the sign-off on the restored terminal"

# --- 2. Ctrl+C -------------------------------------------------------------------------------
start break 80 25 TERM=xterm-256color -- --terminal
wait_until_ready
keys Right C-c
expect_exit 255
expect_restored "^C"
echo "ok: Ctrl+C ends with 255 and leaves ^C"

# A terminal that cannot place the cursor cannot show the screen.
start dumb 80 25 TERM=dumb -- --terminal
expect_exit 2
expect_restored 'runeloom: cannot use the terminal type "dumb": it cannot place the cursor'
echo "ok: TERM=dumb is refused with exit code 2"

# --- 3. sizes ----------------------------------------------------------------------------------
start sizes 70 20 -- --terminal
notice=("Runeloom needs a terminal of at least 80 x 25.")
wait_until "the size notice" screen_has "This one is 70 x 20."
[ "$(screen_row 10)" = "            ${notice[0]}" ] || fail "the notice is not centred"
tmux resize-window -t sizes -x 80 -y 25
wait_until_ready
[ "$(coloured_screen)" = "$(cat "$here/terminal_first_screen.txt")" ] ||
  fail "the first screen after growing to 80 x 25 differs"
tmux resize-window -t sizes -x 79 -y 30
wait_until "the notice at 79 x 30" screen_has "This one is 79 x 30."
tmux resize-window -t sizes -x 100 -y 30
wait_until "the screen centred in 100 x 30" shows_first_screen_at 10 2
keys Escape
expect_exit 0
echo "ok: too small a terminal shows the sizes; resized, the screen comes back, centred"

# --- 4. a failing save -----------------------------------------------------------------------
start failing 80 25 -- --terminal
mkdir "$run/brelv.out"
wait_until_ready
keys Space F2
wait_until "the comment prompt" screen_has "Message: Char #1"
keys Enter
wait_until "the failure in the log window" \
  screen_has "║Save failed: brelv.out: Is a directory (record not saved)"
text '='
expect_active "02 h   002 d"
! has_ended || fail "the program ended after a failed save"
if [ ! -d "$run/brelv.out" ] || [ -n "$(ls -A "$run/brelv.out")" ]; then
  fail "brelv.out was touched"
fi
rmdir "$run/brelv.out"
keys F2
wait_until "the comment prompt" screen_has "Message: Char #2"
keys Enter
record=$'{QXR 002, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}{*Char #2}\r\n'
wait_until "brelv.out after the second save" saved
keys Escape
expect_exit 0
echo "ok: a failed save keeps the editor running; the next F2 saves"

# --- 5. signals --------------------------------------------------------------------------------
for signal in TERM:143 HUP:129 QUIT:131 USR1:138; do
  start "signal-${signal%:*}" 80 25 -- --terminal
  wait_until_ready
  program=$(tmux display -p -t "$pane" '#{pane_pid}')
  program=$(pgrep -P "$program" -x runeloom)
  kill -s "${signal%:*}" "$program"
  expect_exit "${signal#*:}"
  restored() {
    ! screen_has "═" && [ "$(cursor | cut -d' ' -f1)" = 1 ] &&
      [ "$(tmux display -p -t "$pane" '#{alternate_on}')" = 0 ]
  }
  wait_until "the restored terminal after SIG${signal%:*}" restored
  cmp -s "$run/stty-before" "$run/stty-after" || fail "stty differs after SIG${signal%:*}"
done
echo "ok: SIGTERM, SIGHUP, SIGQUIT and SIGUSR1 restore the terminal and end with 128 + N"

# --- 6. the keypad -----------------------------------------------------------------------------
start keypad 80 25 -- --terminal
wait_until_ready
keys KP+
expect_active "02 h   002 d"
keys KP+ KP+ KP-
expect_active "03 h   003 d"
keys F2
wait_until "the comment prompt" screen_has "Message: Char #3"
keys KP1 KP2 KP. KP0
wait_until "the typed comment" screen_has "Message: 12.0"
keys KPEnter
empty_glyph='{QXR 003, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}'
record="$empty_glyph{*12.0}"$'\r\n'
wait_until "brelv.out with the record" saved
# In the prompt a keypad key with Num Lock types its digit or point and then acts as Home (7),
# End (1), Left (4), Right (6), Insert (0) or Delete (point): in insert mode, and in overwrite
# mode after keypad 0.
keypad_comment() {
  local comment=$1
  shift
  keys F2
  # The message line reads "Char #3" before the prompt opens too; the prompt shows the cursor
  # (the program empties the keyboard's buffer as it opens the prompt, so keys go in only then).
  wait_until "the comment prompt" prompt_cursor 51
  keys "$@" Enter
  record+="$empty_glyph{*$comment}"$'\r\n'
  wait_until "brelv.out with the comment $comment" saved
}
keypad_comment "Char #3Z4" End KP4 Z
keypad_comment ".C1har #37" End KP7 KP6 KP1 Home KP.
keypad_comment ".0Zr #30." End KP0 Home KP4 KP6 KP7 KP1 KP. Home KP. KP0 Z
keys Escape
expect_exit 0
echo "ok: keypad + and - step the code, digits and point type and then move, switch or delete"

# --- 7. keys while too small -------------------------------------------------------------------
start small 70 20 -- --terminal
wait_until "the size notice" screen_has "This one is 70 x 20."
keys Right Space F1 = F5 Space F2
keys Enter
tmux resize-window -t small -x 80 -y 25
wait_until_ready
[ "$(coloured_screen)" = "$(cat "$here/terminal_first_screen.txt")" ] ||
  fail "keys typed while the terminal was too small changed the screen"
[ ! -e "$run/brelv.out" ] || fail "a save happened while the terminal was too small"
tmux resize-window -t small -x 70 -y 20
wait_until "the size notice" screen_has "This one is 70 x 20."
keys Escape
expect_exit 0
echo "ok: while the terminal is too small only Esc acts"

# --- 8. three editors saving at once -----------------------------------------------------------
# Each editor works on its own codes (1.., 51.., 101..) and saves at the same instant as the
# others; after each round every editor steps to its next code.
readonly kEditors=3 kRounds=20
shared="$work/shared"
mkdir -p "$shared"
for e in $(seq "$kEditors"); do
  tmux new-session -d -s "editor$e" -x 80 -y 25 \
    "env LANG=C.UTF-8 LC_ALL=C.UTF-8 bash --norc --noprofile $work/run.sh $shared $binary --terminal"
done
together() {  # the keys to every editor in one tmux command: they arrive at once
  local command=() e
  for e in $(seq "$kEditors"); do command+=(send-keys -t "editor$e" "$@" ";"); done
  tmux "${command[@]}"
}
for e in $(seq "$kEditors"); do
  pane="editor$e"
  wait_until_ready
  for _ in $(seq $((5 * (e - 1)))); do text '+'; done
done
codes() { echo $((round + 1)) $((round + 51)) $((round + 101)); }
all_prompts() {
  local e=1 code
  for code in $(codes); do
    tmux capture-pane -p -t "editor$e" | grep -qF "Message: Char #$code" || return 1
    e=$((e + 1))
  done
}
lines_saved() { [ "$(tr -cd '\n' <"$shared/brelv.out" 2>/dev/null | wc -c)" -eq "$1" ]; }
expected_records=""
for round in $(seq 0 $((kRounds - 1))); do
  together F2
  wait_until "the comment prompts of round $round" all_prompts
  together Enter
  for code in $(codes); do
    expected_records+="{QXR $(printf '%03d' "$code")$(printf ', 0%.0s' $(seq 16))}{*Char #$code}"$'\r\n'
  done
  wait_until "the records of round $round" lines_saved $(((round + 1) * kEditors))
  together "="
done
sorted() { LC_ALL=C sort; }
diff <(sorted <"$shared/brelv.out") <(printf '%s' "$expected_records" | sorted) >&2 ||
  fail "brelv.out of three editors saving at once differs (< found, > expected)"
for e in $(seq "$kEditors"); do tmux send-keys -t "editor$e" Escape; done
echo "ok: three editors saving at the same instant, $kRounds rounds: every record whole, once"
