#!/usr/bin/env bash
# End to end in a window: the real program under Xvfb, typed on with xdotool as a user types,
# checked through brelv.out and screenshots of the window.
#   1. Draw a shape with arrows (one from the keypad) and Space after stepping the active
#      character with ">" and "<" with and without Shift, save it with F2 and a typed comment,
#      compare brelv.out byte for byte, then compare every pixel of the 32 preview cells with the
#      saved glyph: black on light grey on the left, light grey on black on the right, ninth
#      column background. Esc ends with exit code 0 and writes the sign-off the program left
#      on its screen to standard output, as a terminal shows it.
#   2. Ctrl+C ends with exit code 255, leaving "^C" on standard output.
#   3. A save that fails (brelv.out is a directory) leaves the editor running; once the
#      directory is gone, F2 saves the glyph; Ctrl+Backspace in the prompt stores no byte.
#   4. SIGTERM, SIGINT and SIGHUP end it with 128 + the signal.
#   5. The display lost (its X client killed) after a save: the program's own message, exit
#      code 74, brelv.out whole.
#   6. The window destroyed by another client (xdotool windowclose) after a save: as if closed,
#      exit code 0, brelv.out whole.
#   7. The mouse: the wheel steps the active character; a click on the grid moves the cursor
#      there and flips the pixel; a drag across a row lights every pixel passed (those between
#      two motion reports too), one from a lit pixel clears; a click right after F2 and a click
#      and the wheel while the comment prompt is open do nothing. Checked in brelv.out.
# A failure ends the script within seconds (every wait and every X tool is bounded), leaving
# no process behind.
# Usage: window_editor.sh path/to/runeloom. Skipped (exit 77) when Xvfb is not installed.
set -euo pipefail

binary=$(realpath "$1")
if ! command -v Xvfb >/dev/null; then
  echo "skipped: Xvfb is not installed"
  exit 77
fi
for tool in xdotool xprop xwininfo import convert od; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing" >&2; exit 1; }
done

readonly kWait=8  # seconds: ample even for two runs at once, short enough to fail quickly
readonly kCellWidth=9 kCellHeight=16

# shellcheck source=lib/vga_palette.sh
source "$(dirname "$0")/lib/vga_palette.sh"
kLightGrey=$(vga_rgb "light grey")
kBlack=$(vga_rgb black)
readonly kLightGrey kBlack
# shellcheck source=lib/xvfb_session.sh
source "$(dirname "$0")/lib/xvfb_session.sh"
# A command that fails outside a wait ends the script with the command named, not silently.
set -E
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/run/stderr" ] && sed 's/^/  program stderr: /' "$work/run/stderr" >&2
  [ -f "$work/run/brelv.out" ] && od -An -c "$work/run/brelv.out" | sed 's/^/  brelv.out: /' >&2
  exit 1
}

# shellcheck source=lib/polling.sh
source "$(dirname "$0")/lib/polling.sh"

# Starts the program in a fresh directory and waits for its window.
start_program() {
  rm -rf "$work/run"
  mkdir "$work/run"
  (cd "$work/run" && exec "$binary" --window >"$work/run/stdout" 2>"$work/run/stderr") &
  program_pid=$!
  wait_until "the window" focus_window
}

# SDL may replace the first window it shows with another (to draw into it with OpenGL): a
# window that vanishes before it has the focus is looked for again, and so is one that vanishes
# before the editor's first screen shows (wait_until_ready).
focus_window() { find_window && xdotool windowfocus --sync "$window" 2>/dev/null; }

# Whether the program has ended (a zombie not yet waited for counts).
has_ended() {
  local state
  state=$(ps -o stat= -p "$program_pid" 2>/dev/null) || return 0
  [[ "$state" == Z* ]]
}

find_window() {
  ! has_ended || fail "the program ended before its window opened"
  window=$(xdotool search --pid "$program_pid" --classname runeloom 2>/dev/null | head -n1)
  [ -n "$window" ] && xwininfo -id "$window" 2>/dev/null | grep -q "Map State: IsViewable"
}

# Waits for the program to end and checks its exit code.
expect_exit() {
  local expected=$1 code=0
  wait_until "the program to end" has_ended
  wait "$program_pid" || code=$?
  program_pid=""
  [ "$code" -eq "$expected" ] || fail "exit code $code, expected $expected"
}

press() { xdotool key --delay 60 "$@"; }

shoot() { import -window "$window" "$work/shot.png" 2>/dev/null; }

# The pixels of cells left..right, top..bottom (1-based) of the last screenshot, one "rrggbb"
# line per window pixel, row by row.
cell_pixels() {
  local left=$1 top=$2 right=$3 bottom=$4
  local x=$(((left - 1) * kCellWidth * scale)) y=$(((top - 1) * kCellHeight * scale))
  local w=$(((right - left + 1) * kCellWidth * scale)) h=$(((bottom - top + 1) * kCellHeight * scale))
  convert "$work/shot.png" -crop "${w}x${h}+${x}+${y}" +repage -depth 8 rgb:- |
    od -An -v -tx1 -w3 | tr -d ' '
}

# Whether some pixel of the cell, in a fresh screenshot, has the colour.
cell_shows() {
  shoot && cell_pixels "$1" "$2" "$1" "$2" | grep -qx "$3"
}

# The editor is ready for keys once a frame shows the active character's value, which it draws
# after discarding the keys typed before (the window only draws while the program polls).
# Column 49, row 17: layout::kActiveCodeLeft, layout::kActiveCodeRow (src/editor/screen_layout.h).
# The window is looked for again while waiting: the one found first may have been replaced.
wait_until_ready() { wait_until "the editor's first screen" ready_window; }
ready_window() { focus_window && window_scale && cell_shows 49 17 "$kLightGrey"; }
# The window's whole-pixel scale, from its width.
window_scale() {
  local width
  width=$(xwininfo -id "$window" 2>/dev/null | awk '/Width:/ {print $2}')
  [ -n "$width" ] && scale=$((width / 720))
}

# Whether the cell's background, seen in its top-left pixel (blank in every glyph of the
# comment), has the colour in a fresh screenshot.
cell_background_is() {
  shoot && [ "$(cell_pixels "$1" "$2" "$1" "$2" | head -n1)" = "$3" ]
}

# The comment prompt is there, preselected in black on light grey, after its own flush. A
# comment left from an earlier prompt shows light grey on black, so the background tells.
# Column 45, row 18: layout::kPromptColumn, layout::kPromptRow.
wait_for_prompt() { wait_until "the comment prompt" cell_background_is 45 18 "$kLightGrey"; }

start_session

# --- 1. drawing, saving, the preview -------------------------------------------------------
start_program
wait_until_ready
title=$(xprop -id "$window" WM_NAME)
[[ "$title" == *'"Brelvo v1.1: Runeloom"'* ]] || fail "window title: $title"
width=$(xwininfo -id "$window" | awk '/Width:/ {print $2}')
height=$(xwininfo -id "$window" | awk '/Height:/ {print $2}')
scale=$((width / 720))
[[ $scale -eq 2 && $height -eq 800 ]] || fail "window ${width}x${height}, expected 1440x800"

# Active character 1 -> Shift+">" 11 -> ">" 12 -> Shift+"<" 2, each loading its glyph; F5
# clears it. Then pixels at the four corners and a 2 x 2 block in the middle.
press shift+period period shift+comma F5
press space Right Right Right Right Right Right Right space
press Down Down Down Down Down Down Down Down Down Down Down Down Down Down KP_Down space
press Left Left Left Left Left Left Left space
press Up Up Up Up Up Up Up Up Right Right Right space Right space Up space Left space
press F2
wait_for_prompt
# xdotool types é by binding it to a spare key for a moment and unbinding it after the key's
# delay; the program reads the binding when it handles the key, which on a loaded machine can
# be later than 60 ms: the longer delay keeps the binding until then.
xdotool type --delay 60 "Hi "
xdotool type --delay 400 "é"
xdotool type --delay 60 "!"
press Return
rows=(129 0 0 0 0 0 24 24 0 0 0 0 0 0 0 129)
expected="{QXR 002"
for row in "${rows[@]}"; do expected+=", $row"; done
expected+=$'}{*Hi \x82!}\r\n'
saved() { [ -f "$work/run/brelv.out" ] && [ "$(od -An -c "$work/run/brelv.out")" = "$(printf '%s' "$expected" | od -An -c)" ]; }
wait_until "brelv.out with the record" saved

# Every pixel of the 32 preview cells (kPreviewCells in src/editor/screen_layout.cpp): the
# glyph's dot, or background, in the group's colours.
check_preview() {
  shoot
  cell_pixels 39 4 50 8 | awk -v rows="${rows[*]}" -v scale="$scale" \
    -v cw="$kCellWidth" -v ch="$kCellHeight" -v grey="$kLightGrey" -v black="$kBlack" '
    { pixel[NR - 1] = $0 }
    function check(column, row, fg, bg,    line, dot, sx, sy, x, y, want, got) {
      for (line = 0; line < ch; line++)
        for (dot = 0; dot < cw; dot++) {
          want = (dot < 8 && int(bit[line] / 2 ^ (7 - dot)) % 2) ? fg : bg
          for (sy = 0; sy < scale; sy++)
            for (sx = 0; sx < scale; sx++) {
              x = ((column - 39) * cw + dot) * scale + sx
              y = ((row - 4) * ch + line) * scale + sy
              got = pixel[y * width + x]
              if (got != want && bad++ < 5)
                printf "cell %d,%d line %d dot %d: %s, expected %s\n", column, row, line, dot, got, want
            }
        }
    }
    END {
      width = 12 * cw * scale
      split(rows, values, " ")
      for (line = 0; line < ch; line++) bit[line] = values[line + 1]
      check(41, 4, black, grey); check(48, 4, grey, black)
      for (row = 6; row <= 8; row++)
        for (column = 0; column < 5; column++) {
          check(39 + column, row, black, grey); check(46 + column, row, grey, black)
        }
      if (bad) { printf "%d preview pixels differ\n", bad; exit 1 }
    }'
}
wait_until "the preview cells to show the saved glyph" check_preview
cp "$work/shot.png" "${RUNELOOM_SCREENSHOT:-/dev/null}" 2>/dev/null || true

press Escape
expect_exit 0
[ ! -s "$work/run/stderr" ] || fail "unexpected stderr"
# What the program left on its screen, as a terminal keeps it: an empty line and the sign-off.
[ "$(od -An -c "$work/run/stdout")" = "$(printf '\nBrelvo v1.1\n' | od -An -c)" ] ||
  fail "standard output after Esc: $(od -An -c "$work/run/stdout")"
echo "ok: drawing, Shift steps, F2 with a comment, brelv.out, preview pixels, Esc, the sign-off"

# --- 2. Ctrl+C -------------------------------------------------------------------------------
start_program
wait_until_ready
press ctrl+c
expect_exit 255
[ "$(cat "$work/run/stdout")" = "^C" ] || fail "standard output after Ctrl+C: $(cat "$work/run/stdout")"
echo "ok: Ctrl+C ends with 255 and leaves ^C on standard output"

# --- 3. a failing save ---------------------------------------------------------------------
# brelv.out is a directory: the save fails, the editor goes on, and once the directory is gone
# F2 saves the same glyph.
start_program
mkdir "$work/run/brelv.out"
wait_until_ready
press space F2
wait_for_prompt
press Return
sleep 1
! has_ended || fail "the program ended after a failed save"
[ -d "$work/run/brelv.out" ] || fail "the directory brelv.out was touched"
rmdir "$work/run/brelv.out"
# Ctrl+Backspace (key code 0E7Fh) types 7Fh, which its Backspace takes back: no control byte.
press F2
wait_for_prompt
press End ctrl+BackSpace Return
expected=$'{QXR 001, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}{*Char #1}\r\n'
wait_until "brelv.out after the second save" saved
press Escape
expect_exit 0
echo "ok: a failed save keeps the editor; the next F2 saves; Ctrl+Backspace stores nothing"

# --- 4. signals --------------------------------------------------------------------------------
for signal in TERM:143 INT:130 HUP:129; do
  start_program
  wait_until_ready
  kill -s "${signal%:*}" "$program_pid"
  expect_exit "${signal#*:}"
done
echo "ok: SIGTERM, SIGINT and SIGHUP end the window with 143, 130 and 129"

# --- 5. the display lost -----------------------------------------------------------------------
start_program
wait_until_ready
press F2
wait_for_prompt
press Return
expected=$'{QXR 001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}{*Char #1}\r\n'
wait_until "brelv.out with the record" saved
timeout "$kToolTimeout" xkill -id "$window" >/dev/null
expect_exit 74
grep -qx "runeloom: lost the display (the connection to the X server was closed)" \
  "$work/run/stderr" || fail "no message about the lost display"
saved || fail "brelv.out changed"
echo "ok: a lost display ends with its own message and 74, brelv.out whole"

# --- 6. the window destroyed by another client -----------------------------------------------
# As if closed: exit 0, brelv.out whole, no further output.
start_program
wait_until_ready
press F2
wait_for_prompt
press Return
wait_until "brelv.out with the record" saved
xdotool windowclose "$window"
expect_exit 0
saved || fail "brelv.out changed"
[ ! -s "$work/run/stdout" ] || fail "standard output after the window was destroyed"
echo "ok: a window destroyed by another client ends with 0, brelv.out whole"

# --- 7. the mouse --------------------------------------------------------------------------
# The middle of grid pixel (column, row), 1-based as the editor counts, in window coordinates:
# the pixel covers text columns 2c and 2c + 1 (1-based) of row r + 2 (layout::kGridLeft,
# layout::kGridTop in src/editor/screen_layout.h).
pixel_x() { echo $(((2 * $1) * kCellWidth * scale)); }
pixel_y() { echo $((($2 + 1) * kCellHeight * scale + kCellHeight * scale / 2)); }
point_at_pixel() { xdotool mousemove --window "$window" "$(pixel_x "$1")" "$(pixel_y "$1" "$2")"; }
click_pixel() { point_at_pixel "$1" "$2" && xdotool click 1; }
wheel() { xdotool click --repeat "$2" --delay 60 "$1"; }  # 4 away from the user, 5 towards

start_program
wait_until_ready
# Active character 1 -> 4 -> 3, then F5 clears the glyph it loads.
point_at_pixel 4 8
wheel 4 3
wheel 5 1
press F5
# A click on pixel 3 of row 2.
click_pixel 3 2
# A drag across row 5 from pixel 1: motion to 2, then a jump to 6 (3 to 5 passed between).
point_at_pixel 1 5
xdotool mousedown 1
point_at_pixel 2 5
point_at_pixel 6 5
xdotool mouseup 1
# From the lit pixel 6 back to 4: cleared.
point_at_pixel 6 5
xdotool mousedown 1
point_at_pixel 4 5
xdotool mouseup 1
# F2 and a click at once: the click meets the open prompt. Then a click and the wheel at the
# prompt; had any typed a key, the comment would not be the default one.
press F2
click_pixel 1 1
wait_for_prompt
click_pixel 8 16
point_at_pixel 4 8
wheel 4 2
press Return
rows=(0 32 0 0 224 0 0 0 0 0 0 0 0 0 0 0)
expected="{QXR 003"
for row in "${rows[@]}"; do expected+=", $row"; done
expected+=$'}{*Char #3}\r\n'
wait_until "brelv.out with the glyph the mouse drew" saved
press Escape
expect_exit 0
echo "ok: the wheel steps, a click flips, a drag paints and clears, nothing at the prompt"
