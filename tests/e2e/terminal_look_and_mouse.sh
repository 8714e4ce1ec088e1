#!/usr/bin/env bash
# End to end in a terminal: how the screen looks and the mouse, checked through what tmux shows
# and the colours as the program sent them (capture-pane -e).
#   1. The VGA's colours for each kind of terminal: the nearest of the 256-colour cube and grey
#      ramp (TERM=xterm-256color), the exact values (COLORTERM=truecolor, and a terminal
#      description with RGB: TERM=xterm-direct), the 16- and 8-colour names with the grid cursor
#      mark black on a lit pixel (TERM=xterm-16color, TERM=xterm), reverse video and no colour
#      at all with NO_COLOR.
#   2. The screen centred in a 100 x 31 terminal, the rest blank in default colours, and again
#      after each resize.
#   3. The mouse, typed into the pane as xterm's SGR reports: a click on the grid moves the
#      cursor there and flips the pixel, a drag across a row lights each pixel passed (the
#      pixels between two reports too), the wheel steps the active character; a click and the
#      wheel while the comment prompt is open do nothing; the terminal's mouse mode is on while
#      the editor runs and off after Esc and after SIGTERM.
#   4. --no-mouse: the mouse mode stays off, and reports typed in change nothing.
# Usage: terminal_look_and_mouse.sh path/to/runeloom. Skipped (exit 77) without tmux or without
# the terminal descriptions of ncurses-term.
set -euo pipefail

binary=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
if ! infocmp xterm-direct >/dev/null 2>&1 || ! infocmp xterm-16color >/dev/null 2>&1; then
  echo "skipped: the terminal descriptions xterm-direct and xterm-16color (ncurses-term) are missing"
  exit 77
fi

# shellcheck source=lib/terminal_session.sh
source "$here/lib/terminal_session.sh"

raw_screen() { tmux capture-pane -p -e -t "$pane"; }
raw_has() { raw_screen | grep -qF -- "$1"; }
# Any colour sent as a colour: 30-37, 40-47, 90-97, 100-107, 38 and 48; 39 and 49 are the
# terminal's default colours.
sends_colours() { raw_screen | grep -qE $'\e\\[([0-9]*;)*(3[0-7]|4[0-7]|9[0-7]|10[0-7]|38|48)[;m]'; }
mouse_mode() { tmux display -p -t "$pane" '#{mouse_button_flag}#{mouse_sgr_flag}'; }

# click COLUMN ROW [FINAL]: an SGR report of the first button at the pane's cell (1-based).
report() { tmux send-keys -t "$pane" -l $'\e'"[<$1;$2;$3$4"; }
# The terminal cell (1-based) of a grid pixel's left cell, with the screen's top left at the
# origin: pixel (c, r) is on column layout::kGridLeft + 2(c - 1) = 2c of row layout::kGridTop +
# r - 1 = r + 2 (src/editor/screen_layout.h).
pixel_column() { echo $((origin_column + 2 * $1)); }
pixel_row() { echo $(($1 + 2 + origin_row)); }
press_pixel() { report 0 "$(pixel_column "$1")" "$(pixel_row "$2")" M; }
drag_pixel() { report 32 "$(pixel_column "$1")" "$(pixel_row "$2")" M; }
release_pixel() { report 0 "$(pixel_column "$1")" "$(pixel_row "$2")" m; }
wheel() { report "$1" 50 10 M; }
row_value_is() { [ "$(values_row "$1")" = "$2" ]; }

# --- 1. colours --------------------------------------------------------------------------------
for terminal in "256:TERM=xterm-256color:38;5;231m"$'\e'"[48;5;248m Brelvo" \
  "truecolor:TERM=xterm-256color COLORTERM=truecolor:38;2;255;255;255m"$'\e'"[48;2;170;170;170m Brelvo" \
  "direct:TERM=xterm-direct:38;2;255;255;255m"$'\e'"[48;2;170;170;170m Brelvo"; do
  IFS=: read -r name environment title <<<"$terminal"
  # shellcheck disable=SC2086 # the environment is a list of assignments
  start "colours-$name" 80 25 $environment -- --terminal
  wait_until_ready
  raw_has "$title" || fail "$name: the title bar is not sent as ...${title}"
  other='38;2;'
  [ "$name" = 256 ] || other='38;5;'
  ! raw_has "$other" || fail "$name: colours sent as $other too"
  shows_first_screen_at 0 0 || fail "$name: the first screen's colours differ"
  keys Escape
  expect_exit 0
done
echo "ok: the VGA's colours as 256-colour indices and as exact values (COLORTERM, terminfo RGB)"

# 16 colours: the bright ones as themselves, white on light grey as black on light grey.
start colours-16 80 25 TERM=xterm-16color -- --terminal
wait_until_ready
raw_has $'\e[30m\e[47m Brelvo' || fail "16 colours: the title bar is not black on light grey"
[[ "$(coloured_screen | sed -n 3p)" == "{07}║{0F}■■"* ]] ||
  fail "16 colours: the cursor mark on an unlit pixel is not white on black"
keys Space
mark_on_lit() { [[ "$(coloured_screen | sed -n 3p)" == "{07}║{70}■■"* ]]; }
wait_until "16 colours: the mark black on the lit pixel" mark_on_lit
! raw_screen | grep -qF '38;' || fail "16 colours: sent more than 16 colours"
keys Escape
expect_exit 0
echo "ok: 16 colours by their names, the mark visible on a lit pixel"

start colours-8 80 25 TERM=xterm -- --terminal
wait_until_ready
raw_has $'\e[30m\e[47m Brelvo' || fail "8 colours: the title bar is not black on light grey"
[[ "$(coloured_screen | sed -n 3p)" == "{07}║■■"* ]] ||
  fail "8 colours: the cursor mark on an unlit pixel is not light grey on black"
raw_screen | sed -n 3p | grep -qF $'\e[1m' || fail "8 colours: the mark is not bold (white)"
keys Space
wait_until "8 colours: the mark black on the lit pixel" mark_on_lit
keys Escape
expect_exit 0
echo "ok: 8 colours by their names, the mark visible on a lit pixel"

start no-color 80 25 TERM=xterm-256color COLORTERM=truecolor NO_COLOR=1 -- --terminal
wait_until_ready
! sends_colours || fail "NO_COLOR: colours were sent"
raw_has $'\e[1;7m Brelvo' || fail "NO_COLOR: the title bar is not in reverse video"
keys Space
lit_reverse() { raw_screen | sed -n 3p | grep -qF $'\e[1;7m■■'; }
wait_until "NO_COLOR: the lit pixel in reverse video" lit_reverse
! sends_colours || fail "NO_COLOR: colours were sent"
keys Escape
expect_exit 0
echo "ok: NO_COLOR draws in reverse video and bold, without colours"

# --- 2. centred ----------------------------------------------------------------------------------
start centred 100 31 TERM=xterm-256color -- --terminal
wait_until "the screen centred in 100 x 31" shows_first_screen_at 10 3
tmux resize-window -t centred -x 120 -y 40
wait_until "the screen centred in 120 x 40" shows_first_screen_at 20 7
tmux resize-window -t centred -x 81 -y 26
wait_until "the screen in 81 x 26" shows_first_screen_at 0 0
tmux resize-window -t centred -x 100 -y 31
wait_until "the screen centred in 100 x 31 again" shows_first_screen_at 10 3
echo "ok: centred in a larger terminal, the rest blank; re-centred on each resize"

# --- 3. the mouse (in the same centred screen) ---------------------------------------------------
origin_column=10
origin_row=3
[ "$(mouse_mode)" = 11 ] || fail "the mouse mode (1002 with 1006) is not on"
press_pixel 3 2
release_pixel 3 2
wait_until "pixel 3 of row 2 lit by a click" row_value_is 2 " 20 h   032 d "
mark_at_3_2() {
  [[ "$(coloured_screen | sed -n $((origin_row + 4))p)" == "{d-}          {07}║    {7F}■■"* ]]
}
wait_until "the grid cursor mark on the clicked pixel" mark_at_3_2
# A drag across row 5: reports on pixels 1, 2 and 3, then one on 6 (4 and 5 passed between),
# the release on 6.
press_pixel 1 5
drag_pixel 2 5
drag_pixel 3 5
drag_pixel 6 5
release_pixel 6 5
wait_until "pixels 1 to 6 of row 5 lit by a drag" row_value_is 5 " FC h   252 d "
# Clicking a lit pixel and dragging clears: pixels 6 down to 4 of row 5.
press_pixel 6 5
drag_pixel 4 5
release_pixel 4 5
wait_until "pixels 4 to 6 of row 5 cleared by a drag" row_value_is 5 " E0 h   224 d "
row_value_is 2 " 20 h   032 d " || fail "the drag changed row 2"
wheel 64
wheel 64
wheel 64
wheel 65
expect_active "03 h   003 d"
echo "ok: a click flips the pixel, a drag paints to the first click's state, the wheel steps"

keys F2
wait_until "the comment prompt" screen_has "Message: Char #3"
press_pixel 1 1
release_pixel 1 1
wheel 64
# The first key typed replaces the default comment: had the click or the wheel typed a key,
# the comment would not be "x" alone.
text 'x'
comment_is_x() { screen | grep -qE 'Message: x( |$)'; }
wait_until "the typed comment" comment_is_x
row_value_is 1 " 00 h   000 d " || fail "a click at the prompt changed the grid"
keys Enter
wait_until "the record in the log window" screen_has "{*x}"
shows_active "03 h   003 d" || fail "the wheel at the prompt changed the active character"
# F2 and a click in one burst: the click waits until the program has taken F2, and the prompt
# is open by then.
tmux send-keys -t "$pane" -l $'\eOQ\e'"[<0;$(pixel_column 1);$(pixel_row 1)M"
# The prompt discards the keys typed before it opens: 'y' only once it is open.
wait_until "the comment prompt after F2 and a click" screen_has "Message: Char #3"
text 'y'
comment_is_y() { screen | grep -qE 'Message: y( |$)'; }
wait_until "the comment typed after F2 and a click" comment_is_y
keys Enter
wait_until "the second record in the log window" screen_has "{*y}"
row_value_is 1 " 00 h   000 d " || fail "a click right after F2 changed the grid"
echo "ok: a click and the wheel while the prompt is open do nothing, also right after F2"

keys Escape
expect_exit 0
[ "$(mouse_mode)" = 00 ] || fail "the mouse mode is still on after Esc"
start mouse-signal 80 25 TERM=xterm-256color -- --terminal
wait_until_ready
[ "$(mouse_mode)" = 11 ] || fail "the mouse mode is not on"
program=$(pgrep -P "$(tmux display -p -t "$pane" '#{pane_pid}')" -x runeloom)
kill -s TERM "$program"
expect_exit 143
[ "$(mouse_mode)" = 00 ] || fail "the mouse mode is still on after SIGTERM"
echo "ok: the mouse mode is off again after Esc and after SIGTERM"

# --- 4. --no-mouse -------------------------------------------------------------------------------
origin_column=0
origin_row=0
start no-mouse 80 25 TERM=xterm-256color -- --terminal --no-mouse
wait_until_ready
[ "$(mouse_mode)" = 00 ] || fail "--no-mouse: the mouse mode was switched on"
press_pixel 2 2
release_pixel 2 2
wheel 64
text '='
expect_active "02 h   002 d"
row_value_is 2 " 00 h   000 d " || fail "--no-mouse: a click changed the grid"
keys Escape
expect_exit 0
echo "ok: --no-mouse leaves the mouse alone"
