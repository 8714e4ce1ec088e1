#!/usr/bin/env bash
# End to end in a real xterm under Xvfb: the preview cells drawn as pictures where the terminal
# draws sixel images, checked in screenshots pixel by pixel.
#   1. xterm -ti vt340 (sixel) with a 16 x 32 font: after Space, F1, F3, F5 and stepping the
#      active code ("." loading, "=" keeping the glyph, ">" by 10), each followed by F2, every
#      pixel of the 32 preview cells shows the saved glyph (the glyph in font slot 0) scaled to
#      the cell, black on light grey on the left, light grey on black on the right; a cursor
#      move sends no picture; resized, the pictures follow the centred screen, and none is
#      left while the terminal is too small; Esc and SIGTERM leave no picture behind.
#   2. xterm -ti vt220 (no sixel): the program sends no picture, the text preview stays.
#   3. TERM=xterm (8 colours): the pictures take the grey xterm tells for its named colour.
# The bytes the program sends are recorded by script(1) between xterm and the program.
# Usage: terminal_pictures.sh path/to/runeloom. Skipped (exit 77) without Xvfb, xterm or the
# terminus X fonts (xfonts-terminus).
set -euo pipefail

binary=$(realpath "$1")
for tool in Xvfb xterm; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed"
    exit 77
  fi
done
for tool in xdotool xwininfo xlsfonts import convert od script; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing" >&2; exit 1; }
done

readonly kWait=10  # seconds: ample on a loaded machine, short enough to fail quickly
readonly kFont=terminus-32
readonly kBorder=2  # xterm's internal border, in pixels, set with -b
# The text's colours at 256 colours: black and light grey as the nearest of the cube and ramp.
readonly kBlack="0 0 0" kLightGrey="168 168 168" kTolerance=3
# xterm's own "white" (colour 7), the text's light grey at 8 colours.
readonly kXtermWhite="229 229 229"
grey=$kLightGrey  # the light grey of the run

source "$(dirname "$0")/lib/xvfb_session.sh"
set -E
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR

fail() {
  echo "FAIL: $*" >&2
  [ -s "$work/mismatch" ] && sed 's/^/  /' "$work/mismatch" >&2
  [ -f "$work/run/brelv.out" ] && sed 's/^/  brelv.out: /' "$work/run/brelv.out" >&2
  cp "$work/shot.png" "${RUNELOOM_SCREENSHOT:-/dev/null}" 2>/dev/null || true
  exit 1
}

source "$(dirname "$0")/lib/polling.sh"

start_session
if ! xlsfonts -fn "$kFont" >/dev/null 2>&1; then
  echo "skipped: the X font $kFont (xfonts-terminus) is not installed"
  exit 77
fi

# start_xterm TERMINAL-ID [TERM]: the program in a fresh directory in an xterm of 80 x 25 cells
# at the screen's top left (TERM xterm-256color unless given); its bytes go to $work/run/bytes,
# its exit code to $work/run/exit-code.
start_xterm() {
  rm -rf "$work/run"
  mkdir "$work/run"
  cat >"$work/run/inner.sh" <<EOF
cd "$work/run" || exit 1
code=0
"$binary" --terminal || code=\$?
echo "\$code" >exit-code.tmp && mv exit-code.tmp exit-code
exec sleep 600
EOF
  xterm -ti "$1" -tn "${2:-xterm-256color}" -fn "$kFont" -b "$kBorder" +sb -geometry 80x25+0+0 \
    -e script -q -f -c "bash --norc --noprofile $work/run/inner.sh" "$work/run/bytes" \
    >"$work/xterm.log" 2>&1 &
  program_pid=$!
  wait_until "the xterm window" find_window
  xdotool windowfocus --sync "$window"
  local width height
  width=$(xwininfo -id "$window" | awk '/Width:/ {print $2}')
  height=$(xwininfo -id "$window" | awk '/Height:/ {print $2}')
  cell_width=$(((width - 2 * kBorder) / 80))
  cell_height=$(((height - 2 * kBorder) / 25))
  wait_until "the editor's first screen" active_char_shown
}

find_window() {
  kill -0 "$program_pid" 2>/dev/null || fail "xterm ended: $(cat "$work/xterm.log")"
  window=$(xdotool search --pid "$program_pid" --class xterm 2>/dev/null | head -n1)
  [ -n "$window" ] && xwininfo -id "$window" 2>/dev/null | grep -q "Map State: IsViewable"
}

press() { xdotool key --delay 80 "$@"; }
shoot() { import -window "$window" "$work/shot.png" 2>/dev/null; }

# The pixels of cells left..right, top..bottom (1-based) of the last screenshot, one
# "red green blue" line per pixel, row by row.
cell_pixels() {
  local left=$1 top=$2 right=$3 bottom=$4
  local x=$((kBorder + (left - 1) * cell_width)) y=$((kBorder + (top - 1) * cell_height))
  local w=$(((right - left + 1) * cell_width)) h=$(((bottom - top + 1) * cell_height))
  convert "$work/shot.png" -crop "${w}x${h}+${x}+${y}" +repage -depth 8 rgb:- |
    od -An -v -tu1 -w3 | awk '{print $1, $2, $3}'
}

# The editor waits for keys once the active character's value shows (column 49, row 17:
# layout::kActiveCodeLeft, layout::kActiveCodeRow in src/editor/screen_layout.h).
active_char_shown() { shoot && cell_pixels 49 17 50 17 | grep -qx "$grey"; }

records() { [ -f "$work/run/brelv.out" ] && wc -l <"$work/run/brelv.out" || echo 0; }
# F2 and Enter: the glyph saved as a record, its 16 rows the glyph in font slot 0.
save() {
  local before
  before=$(records)
  press F2
  sleep 0.3
  press Return
  has_more_records() { [ "$(records)" -gt "$before" ]; }
  wait_until "a record saved" has_more_records
  rows=$(tail -n1 "$work/run/brelv.out" | sed 's/^{QXR [0-9]*, //; s/}.*//; s/,//g')
}

# Every pixel of the 32 preview cells (kPreviewCells in src/editor/screen_layout.cpp) against
# the saved rows: pixel p of the cell's n shows dot p * 9 / n, line p * 16 / n.
preview_matches() {
  shoot
  cell_pixels $((39 + origin_column)) $((4 + origin_row)) $((50 + origin_column)) \
    $((8 + origin_row)) | awk -v rows="$rows" -v cw="$cell_width" -v ch="$cell_height" \
    -v grey="$grey" -v black="$kBlack" -v tolerance="$kTolerance" '
    { pixel[NR - 1] = $0 }
    function near(got, want,    g, w, i) {
      split(got, g, " "); split(want, w, " ")
      for (i = 1; i <= 3; i++) if (g[i] - w[i] > tolerance || w[i] - g[i] > tolerance) return 0
      return 1
    }
    function check(column, row, fg, bg,    x, y, dot, line, want, got) {
      for (y = 0; y < ch; y++)
        for (x = 0; x < cw; x++) {
          dot = int(x * 9 / cw); line = int(y * 16 / ch)
          want = (dot < 8 && int(bit[line] / 2 ^ (7 - dot)) % 2) ? fg : bg
          got = pixel[((row - 4) * ch + y) * width + (column - 39) * cw + x]
          if (!near(got, want) && bad++ < 5)
            printf "cell %d,%d pixel %d,%d: %s, expected %s\n", column, row, x, y, got, want
        }
    }
    END {
      width = 12 * cw
      split(rows, values, " ")
      for (line = 0; line < 16; line++) bit[line] = values[line + 1]
      check(41, 4, black, grey); check(48, 4, grey, black)
      for (row = 6; row <= 8; row++)
        for (column = 0; column < 5; column++) {
          check(39 + column, row, black, grey); check(46 + column, row, grey, black)
        }
      if (bad) { printf "%d preview pixels differ\n", bad; exit 1 }
    }' >"$work/mismatch"
}

expect_preview() {
  wait_until "the preview to show the glyph after $1" preview_matches
}

# Where the editor's screen starts in the terminal, 0-based: centred in a larger one.
origin_column=0
origin_row=0

# resize COLUMNS ROWS: the xterm window made that many cells large.
resize() {
  xdotool windowsize --sync "$window" $((2 * kBorder + $1 * cell_width)) \
    $((2 * kBorder + $2 * cell_height))
}
# No pixel in the light grey of the text and the pictures: the screen is gone, pictures too.
no_light_grey() { shoot && ! convert "$work/shot.png" -depth 8 rgb:- | od -An -v -tu1 -w3 |
  awk '{print $1, $2, $3}' | grep -qx "$kLightGrey"; }

# Sixel images the program sent: DCS ... q.
sixel_images() { grep -ao $'\eP9;1q' "$work/run/bytes" | wc -l; }
has_pictures() { [ "$(sixel_images)" -gt 0 ]; }
# Ends the program with a signal, as a user's kill does: the runeloom working in $work/run.
signal_program() {
  local pid
  for pid in $(pgrep -x runeloom); do
    [ "$(readlink "/proc/$pid/cwd")" = "$work/run" ] && kill "-$1" "$pid"
  done
  return 0
}

# --- 1. sixel -------------------------------------------------------------------------------
start_xterm vt340
if [ "$cell_width" -ne 16 ] || [ "$cell_height" -ne 32 ]; then
  fail "cells of ${cell_width} x ${cell_height} pixels, expected 16 x 32"
fi
press space
save
[ "$rows" = "128 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0" ] || fail "after Space the record holds $rows"
expect_preview Space
press F1
save
expect_preview F1
press F3
save
[ "$rows" != "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0" ] || fail "F3 loaded a blank glyph"
expect_preview F3
press F5 Right Down space
save
expect_preview "F5 and Space"
press period
save
expect_preview '"." (code 2 loaded)'
press shift+period
save
expect_preview '">" (code 12 loaded)'
press F6 equal space
save
expect_preview '"=" (code 13, the glyph kept) and Space'
# A cursor move sends no picture.
images=$(sixel_images)
before=$(stat -c %s "$work/run/bytes")
press Right Right
grown() { [ "$(stat -c %s "$work/run/bytes")" -gt "$before" ]; }
wait_until "the cursor move drawn" grown
sleep 0.3
[ "$(sixel_images)" = "$images" ] || fail "a cursor move sent pictures"
echo "ok: sixel pictures pixel for pixel after Space, F1, F3, F5, F6, \".\", \">\", \"=\"; none for a cursor move"

# Resized: the screen centred, the pictures with it; too small: the notice, no picture.
press F1
resize 90 27
origin_column=5
origin_row=1
save
expect_preview "a resize to 90 x 27"
resize 70 20
wait_until "no picture while the terminal is too small" no_light_grey
resize 80 25
origin_column=0
origin_row=0
expect_preview "the terminal large enough again"
echo "ok: the pictures follow a resize; none while the terminal is too small"

# Nothing left behind: after Esc the preview's place shows xterm's own background only.
no_picture_left() {
  shoot && [ "$(cell_pixels 39 4 50 8 | sort -u)" = "$(cell_pixels 1 20 12 24 | sort -u)" ]
}
press Escape
wait_until "the program to end" test -s "$work/run/exit-code"
[ "$(cat "$work/run/exit-code")" = 0 ] || fail "exit code $(cat "$work/run/exit-code")"
wait_until "no picture after Esc" no_picture_left
stop_process "$program_pid"

start_xterm vt340
press F1
wait_until "pictures drawn" has_pictures
signal_program TERM
wait_until "the program to end" test -s "$work/run/exit-code"
[ "$(cat "$work/run/exit-code")" = 143 ] || fail "exit code $(cat "$work/run/exit-code")"
wait_until "no picture after SIGTERM" no_picture_left
stop_process "$program_pid"
echo "ok: no picture left after Esc or SIGTERM"

# --- 2. no sixel -----------------------------------------------------------------------------
start_xterm vt220
press space F1
save
sleep 0.5
! preview_matches || fail "xterm -ti vt220 shows the glyph's pixels"
rm "$work/mismatch"
press Escape
wait_until "the program to end" test -s "$work/run/exit-code"
[ "$(sixel_images)" = 0 ] || fail "pictures sent to a terminal without sixel"
! grep -aq $'\e_Ga=' "$work/run/bytes" || fail "kitty pictures sent to xterm"
stop_process "$program_pid"
echo "ok: no pictures in xterm -ti vt220; the text preview stays"

# --- 3. 8 colours ----------------------------------------------------------------------------
grey=$kXtermWhite
start_xterm vt340 xterm
press space F1
save
expect_preview "F1 at 8 colours"
press Escape
wait_until "the program to end" test -s "$work/run/exit-code"
stop_process "$program_pid"
echo "ok: at 8 colours the pictures take xterm's own grey, as the text does"
