#!/usr/bin/env bash
# End to end: how the window behaves on a desktop, under Xvfb (1600 x 900), typed on with
# xdotool and checked through xprop, xwininfo and screenshots.
#   1. runeloom itself does not link SDL, and its window module holds no copy of the machine;
#      without the module beside it (or in ../lib/runeloom/modules) --window says why and exits 2, and
#      the automatic choice goes to the terminal.
#   2. --scale 8 does not fit: the window opens at 2 with a note on stderr; it has the font's
#      icon in four sizes and asks for a minimum size of 720 x 400.
#   3. Made smaller than that where nothing refuses it (no window manager), the whole screen
#      shows, scaled down: the half-size screenshot matches the full one shrunk.
#   4. Under a window manager (openbox), which keeps the window from being made smaller than
#      the screen, Alt+Enter makes it full screen: the screen at scale 2 in the middle of
#      1600 x 900, black around it, and back again.
#   5. A display that cannot be reached: exit 2, and none of SDL's start-up noise on stderr.
#   6. An X server that resets each time its last client leaves (Xvfb's default, and Xorg's)
#      turns connections away for a moment while it does; with other clients coming and going
#      all the time, the program still opens its window every time it starts.
# Usage: window_manners.sh path/to/runeloom. Skipped (exit 77) without Xvfb or openbox.
set -euo pipefail

binary=$(realpath "$1")
for tool in Xvfb openbox; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
for tool in xdotool xprop xwininfo import convert compare ldd nm; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing" >&2; exit 1; }
done

readonly kWait=60  # seconds: generous, CI machines may be loaded

# shellcheck source=lib/vga_palette.sh
source "$(dirname "$0")/lib/vga_palette.sh"
kLightGrey=$(vga_rgb "light grey")
readonly kLightGrey
# shellcheck source=lib/xvfb_session.sh
source "$(dirname "$0")/lib/xvfb_session.sh"

fail() {
  echo "FAIL: $*" >&2
  [ -f "$work/run/stderr" ] && sed 's/^/  program stderr: /' "$work/run/stderr" >&2
  exit 1
}

# shellcheck source=lib/polling.sh
source "$(dirname "$0")/lib/polling.sh"

# Starts the program with the given options in a fresh directory and waits for its window.
start_program() {
  rm -rf "$work/run"
  mkdir "$work/run"
  (cd "$work/run" && exec "$binary" --window "$@" >"$work/run/stdout" 2>"$work/run/stderr") &
  program_pid=$!
  wait_until "the window" find_window
}

find_window() {
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended before its window opened"
  window=$(xdotool search --pid "$program_pid" --classname runeloom 2>/dev/null | head -n1)
  [ -n "$window" ] && [[ "$(xwininfo -id "$window" 2>/dev/null)" == *"Map State: IsViewable"* ]]
}

expect_exit() {
  local expected=$1 code=0
  wait "$program_pid" || code=$?
  program_pid=""
  [ "$code" -eq "$expected" ] || fail "exit code $code, expected $expected"
}

geometry() { xwininfo -id "$window" | awk '/Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h}'; }
has_geometry() { [ "$(geometry)" = "$1" ]; }

shoot() { import -window "$window" "$work/$1.png"; }

# The colour of one pixel of a screenshot, as rrggbb.
pixel() {
  convert "$work/$1.png" -crop "1x1+$2+$3" +repage -depth 8 rgb:- | od -An -tx1 | tr -d ' \n'
}

# The editor's first screen is there once the active character's value shows (cell 49,17).
ready() {
  shoot ready
  convert "$work/ready.png" -crop "18x32+$((48 * 18))+$((16 * 32))" +repage -depth 8 rgb:- |
    od -An -v -tx1 -w3 | tr -d ' ' | grep -cx "$kLightGrey" >/dev/null
}

start_session

# --- 1. the window as a module ---------------------------------------------------------------
libraries=$(ldd "$binary")
if grep -qi sdl <<<"$libraries"; then fail "runeloom links SDL: $(grep -i sdl <<<"$libraries")"; fi
# The module uses the program's machine, editor and renderer: it defines none of them itself.
own=$(nm -DC --defined-only "$(dirname "$binary")/runeloom-window.so" |
  grep -E " [TDBR] (pc::|render::|RunProgram)" || true)
[ -z "$own" ] || fail "the window module has its own copy of the platform: $own"
mkdir "$work/alone"
cp "$binary" "$work/alone/runeloom"
code=0
(cd "$work/alone" && ./runeloom --window </dev/null >/dev/null 2>"$work/alone/stderr") || code=$?
[ "$code" -eq 2 ] || fail "--window without the module: exit $code, expected 2"
grep -q "cannot open a window: the window front end is not installed: no runeloom-window.so" \
  "$work/alone/stderr" || fail "--window without the module says: $(cat "$work/alone/stderr")"
code=0
(cd "$work/alone" && ./runeloom </dev/null >/dev/null 2>"$work/alone/stderr") || code=$?
[ "$code" -eq 2 ] || fail "without the module and a terminal: exit $code, expected 2"
{ grep -q "terminal" "$work/alone/stderr" && grep -q "runeloom-window.so" "$work/alone/stderr"; } ||
  fail "the automatic choice without the module says: $(cat "$work/alone/stderr")"
echo "ok: runeloom links no SDL; without its module --window says why and the choice falls back"

# --- 2. the scale note, the icon, the minimum size -------------------------------------------
start_program --scale 8
has_geometry 1440x800 || fail "--scale 8 on 1600 x 900 opened $(geometry), expected 1440x800"
wait_until "the editor's first screen" ready
expected_note="runeloom: --scale 8 does not fit the display (1600 x 900 usable); using 2"
[ "$(cat "$work/run/stderr")" = "$expected_note" ] || fail "stderr: $(cat "$work/run/stderr")"
icons=$(xprop -id "$window" _NET_WM_ICON | grep -o "Icon ([0-9]* x [0-9]*)" | tr '\n' ' ')
[ "$icons" = "Icon (16 x 16) Icon (32 x 32) Icon (48 x 48) Icon (64 x 64) " ] ||
  fail "icons: $icons"
[[ "$(xprop -id "$window" WM_NORMAL_HINTS)" == *"program specified minimum size: 720 by 400"* ]] ||
  fail "no minimum size: $(xprop -id "$window" WM_NORMAL_HINTS)"
echo "ok: --scale 8 opens at 2 with a note; the font's icon in four sizes; a minimum size"

# --- 3. smaller than the screen with no window manager to refuse it --------------------------
cp "$work/ready.png" "$work/full.png"
xdotool windowsize "$window" 360 200
wait_until "the window at 360 x 200" has_geometry 360x200
convert "$work/full.png" -resize '360x200!' "$work/expected-small.png"
small_matches() {
  shoot small
  local error
  error=$(compare -metric RMSE "$work/small.png" "$work/expected-small.png" null: 2>&1 |
    sed 's/.*(\(.*\))/\1/')
  awk -v e="$error" 'BEGIN { exit !(e < 0.08) }'
}
wait_until "the whole screen scaled down into 360 x 200" small_matches
cp "$work/small.png" "${RUNELOOM_SMALL_SCREENSHOT:-/dev/null}" 2>/dev/null || true
xdotool windowfocus --sync "$window"
xdotool key Escape
expect_exit 0
echo "ok: a window smaller than the screen shows all of it, scaled down"

# --- 4. Alt+Enter under a window manager -----------------------------------------------------
openbox --sm-disable >"$work/openbox.log" 2>&1 &
openbox_pid=$!
trap 'kill "$openbox_pid" 2>/dev/null; end_session' EXIT
wm_running() {
  kill -0 "$openbox_pid" 2>/dev/null || fail "openbox ended: $(cat "$work/openbox.log")"
  [[ "$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)" == *"window id"* ]]
}
wait_until "openbox: $(cat "$work/openbox.log")" wm_running
start_program
wait_until "the editor's first screen" ready
xdotool windowactivate --sync "$window"
xdotool windowsize "$window" 300 200
wait_until "the window at its minimum size, 720 x 400" has_geometry 720x400
xdotool key --delay 60 alt+Return
wait_until "full screen" has_geometry 1600x900
[[ "$(xprop -id "$window" _NET_WM_STATE)" == *_NET_WM_STATE_FULLSCREEN* ]] || fail "not full screen"
fullscreen_centred() {
  shoot fullscreen
  # The screen at scale 2 from (80, 50), pixel for pixel as in the window, black around it.
  convert "$work/fullscreen.png" -crop 1440x800+80+50 +repage "$work/middle.png"
  [ "$(compare -metric AE "$work/middle.png" "$work/ready.png" null: 2>&1)" = 0 ] || return 1
  local x y
  for x in 0 79 1520 1599; do
    for y in 0 449 899; do [ "$(pixel fullscreen "$x" "$y")" = 000000 ] || return 1; done
  done
  for y in 0 49 850 899; do [ "$(pixel fullscreen 800 "$y")" = 000000 ] || return 1; done
}
wait_until "the screen centred at scale 2 with black around it" fullscreen_centred
cp "$work/fullscreen.png" "${RUNELOOM_FULLSCREEN_SCREENSHOT:-/dev/null}" 2>/dev/null || true
xdotool key --delay 60 alt+Return
wait_until "the window again" has_geometry 720x400
xdotool key --delay 60 Escape
expect_exit 0
[ ! -s "$work/run/stderr" ] || fail "unexpected stderr"
echo "ok: Alt+Enter toggles full screen, centred at a whole scale; the minimum size holds"

# --- 5. no start-up noise ------------------------------------------------------------------
code=0
env -u XDG_RUNTIME_DIR DISPLAY=:65000 "$binary" --window </dev/null >/dev/null \
  2>"$work/unreachable.err" || code=$?
[ "$code" -eq 2 ] || fail "an unreachable display: exit $code, expected 2"
if grep -q XDG_RUNTIME_DIR "$work/unreachable.err"; then
  fail "SDL's noise on stderr: $(cat "$work/unreachable.err")"
fi
grep -q "^runeloom: cannot open a window" "$work/unreachable.err" ||
  fail "an unreachable display says: $(cat "$work/unreachable.err")"
echo "ok: an unreachable display: exit 2 with one line, no XDG_RUNTIME_DIR noise"

# --- 6. a server that resets between clients ---------------------------------------------------
Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp 3>"$work/resetting" >/dev/null 2>&1 &
resetting_pid=$!
churn_pids=()
trap 'kill "$openbox_pid" "$resetting_pid" "${churn_pids[@]}" 2>/dev/null; end_session' EXIT
has_display_number() { [ -s "$work/resetting" ]; }
wait_until "a second X server" has_display_number
DISPLAY=":$(head -n1 "$work/resetting")"
export DISPLAY
# Three clients that each connect and leave at once, over and over: the server resets whenever
# none is connected, and about one connection in twenty meets a reset.
for _ in 1 2 3; do
  (while :; do timeout 5 xdpyinfo >/dev/null 2>&1 || true; done) &
  churn_pids+=($!)
done
for attempt in 1 2 3 4 5 6 7 8; do
  start_program
  # The program is a client now, so the server no longer resets: it ends as usual.
  kill -TERM "$program_pid"
  expect_exit 143
  [ ! -s "$work/run/stderr" ] || fail "start $attempt on a resetting server: stderr"
done
kill "${churn_pids[@]}" 2>/dev/null || true
echo "ok: on a server that resets between clients the window opens every time"
