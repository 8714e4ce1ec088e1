#!/usr/bin/env bash
# End to end with the font builder: the user's glyphs go out of the editor and come back.
#   1. In the editor (tmux, 80 x 25), F1 fills code 1's glyph and F2 saves it to brelv.out.
#   2. runeloom-font builds mine.psf from brelv.out; the glyph's bytes are in it.
#   3. The editor started with --font brelv.out, and again with --font mine.psf, loads the
#      saved glyph with F3: the values panel shows the saved rows.
#   4. --font with malformed records names them on standard error and goes on; a file that is
#      neither a font nor records is refused with exit code 2.
#   5. Debian's gzipped 512-glyph console font: the editor starts and says on standard error
#      that the adapter takes the first 256 glyphs; F3 loads code 1's glyph from it. A font of
#      another size is refused with exit code 2, naming both sizes.
# Usage: font_roundtrip.sh path/to/runeloom (runeloom-font beside it). Exit 77 without tmux.
set -euo pipefail

binary=$(realpath "$1")
builder=$(dirname "$binary")/runeloom-font
[ -x "$builder" ] || { echo "FAIL: no runeloom-font beside $binary" >&2 && exit 1; }

kWait=20  # seconds: generous, CI machines may be loaded
# shellcheck source=lib/tmux_server.sh
source "$(dirname "$0")/lib/tmux_server.sh"

# The program in the terminal, in $work/run; standard error to $work/NAME.err, the exit code
# to $work/NAME.code once it has ended.
cat >"$work/run.sh" <<'SCRIPT'
name=$1
shift
cd "$(dirname "$0")/run" || exit 1
code=0
"$@" 2>"../$name.err" || code=$?
echo "$code" >"../$name.tmp" && mv "../$name.tmp" "../$name.code"
exec sleep 600
SCRIPT
mkdir "$work/run"

start() {
  local name=$1
  shift
  pane=$name
  tmux new-session -d -s "$name" -x 80 -y 25 \
    "env -u DISPLAY -u WAYLAND_DISPLAY bash --norc --noprofile $work/run.sh $name $binary --terminal $*"
}
screen_has() { tmux capture-pane -p -t "$pane" | grep -qF -- "$1"; }
keys() { tmux send-keys -t "$pane" "$@"; }
has_ended() { [ -s "$work/$pane.code" ]; }
expect_exit() {
  wait_until "the program to end" has_ended
  [ "$(cat "$work/$pane.code")" = "$1" ] || fail "exit code $(cat "$work/$pane.code"), expected $1"
}
wait_until_ready() { wait_until "the editor's first screen" screen_has "Active char: 01 h   001 d"; }
# The program ends with 2, its standard error saying $1.
expect_refused() {
  expect_exit 2
  grep -qF -- "$1" "$work/$pane.err" || fail "standard error: $(cat "$work/$pane.err")"
}

# The decimal value the values panel shows for pixel row $1.
shown_value() {
  local line
  line=$(tmux capture-pane -p -t "$pane" | sed -n "$(($1 + 2))p")
  local digits=${line:26:3}
  [[ "$digits" =~ ^[0-9]{3}$ ]] && printf '%d' "$((10#$digits))"
}
shows_rows() {
  local row values=("$@")
  for row in $(seq 1 16); do
    [ "$(shown_value "$row")" = "${values[$((row - 1))]}" ] || return 1
  done
}

# --- 1. save a glyph ---------------------------------------------------------------------------
start save
wait_until_ready
keys F1 F2
wait_until "the comment prompt" screen_has "Message: Char #1"
keys Enter
saved() { [ -s "$work/run/brelv.out" ]; }
wait_until "brelv.out" saved
keys Escape
expect_exit 0
record=$(head -n 1 "$work/run/brelv.out" | tr -d '\r')
[[ "$record" == "{QXR 001, "*"}{*Char #1}" ]] || fail "brelv.out holds \"$record\""
read -ra rows <<<"$(sed 's/^{QXR 001, //; s/}.*//; s/,//g' <<<"$record")"
[ "${#rows[@]}" = 16 ] || fail "the record has ${#rows[@]} row values"
"$builder" -q -o "$work/standard.f16" /dev/null
[ "$(od -An -tu1 -j16 -N16 "$work/standard.f16" | xargs)" != "${rows[*]}" ] ||
  fail "code 1's standard glyph already has the saved rows"
echo "ok: F1 and F2 save code 1's glyph: ${rows[*]}"

# --- 2. build a PSF ----------------------------------------------------------------------------
(cd "$work/run" && "$builder" -o mine.psf brelv.out 2>"$work/build.err") ||
  fail "runeloom-font failed: $(cat "$work/build.err")"
grep -qF "applied 1 records for 1 codes from brelv.out; wrote mine.psf (psf)" "$work/build.err" ||
  fail "runeloom-font said: $(cat "$work/build.err")"
# Code 1's rows follow the 32-byte header and code 0's 16 bytes.
read -ra built <<<"$(od -An -tu1 -j48 -N16 "$work/run/mine.psf")"
[ "${built[*]}" = "${rows[*]}" ] || fail "mine.psf holds ${built[*]} for code 1"
echo "ok: runeloom-font builds mine.psf with the glyph"

# --- 3. load it back with F3 -------------------------------------------------------------------
for font in brelv.out mine.psf; do
  start "load-${font%.*}" --font "$font"
  wait_until_ready
  keys F3
  wait_until "the saved rows in the values panel after F3" shows_rows "${rows[@]}"
  keys Escape
  expect_exit 0
  [ ! -s "$work/$pane.err" ] || fail "standard error: $(cat "$work/$pane.err")"
  echo "ok: --font $font, then F3 loads the saved glyph"
done

# --- 4. malformed records, and a file that is neither ------------------------------------------
printf '%s\r\n{QXR 002, 1, 2}\r\n' "$record" >"$work/run/mixed.out"
start mixed --font mixed.out
wait_until_ready
keys F3
wait_until "the saved rows after F3" shows_rows "${rows[@]}"
keys Escape
expect_exit 0
[ "$(cat "$work/$pane.err")" = "runeloom: mixed.out:2: only 2 of 16 row values" ] ||
  fail "standard error: $(cat "$work/$pane.err")"
echo "ok: a malformed record is named on standard error and skipped"

echo "just notes" >"$work/run/notes.txt"
start notes --font notes.txt
expect_refused "runeloom: notes.txt: not a font runeloom reads (PSF1, PSF2, BDF"
echo "ok: a file that is neither a font nor records is refused with 2"

# --- 5. a console font Debian ships, gzipped, of 512 glyphs; one of another size ---------------
uni2=/usr/share/consolefonts/Uni2-VGA16.psf.gz
small=/usr/share/consolefonts/Lat15-Terminus14.psf.gz
if [ ! -f "$uni2" ] || [ ! -f "$small" ]; then
  echo "skipped: console-setup-linux's fonts are not installed"
  exit 77
fi
# A PSF1 font: code 1's rows follow the 4-byte header and code 0's 16 bytes.
read -ra uni2rows <<<"$(zcat "$uni2" | od -An -tu1 -j20 -N16)"
start uni2 --font "$uni2"
wait_until_ready
keys F3
wait_until "code 1's glyph of $uni2 after F3" shows_rows "${uni2rows[@]}"
keys Escape
expect_exit 0
[ "$(cat "$work/$pane.err")" = "runeloom: $uni2: 512 glyphs; the adapter takes the first 256" ] ||
  fail "standard error: $(cat "$work/$pane.err")"
echo "ok: --font $uni2 starts, takes the first 256 glyphs and says so"

start small --font "$small"
expect_refused "runeloom: $small: PSF1 font of 8 x 14 glyphs; runeloom edits 8 x 16"
echo "ok: an 8 x 14 font is refused with 2, naming both sizes"

# --- 6. an X11 font, read through the font module; without the module, said so -----------------
pcf=/usr/share/fonts/X11/misc/ter-u16n_iso-8859-1.pcf.gz
if [ ! -f "$pcf" ]; then
  echo "skipped: xfonts-terminus is not installed"
  exit 77
fi
start pcf --font "$pcf"
wait_until_ready
keys Escape
expect_exit 0
# ISO 8859-1 has no glyphs for code page 437's graphics: the reader counted them.
grep -qF "runeloom: $pcf: the font lacks 105 of the 256 codes" "$work/$pane.err" ||
  fail "standard error: $(cat "$work/$pane.err")"
echo "ok: --font $pcf starts, read by the font module"

# The same executable alone in a folder: PSF fonts still read, X11 fonts refused with 2.
mkdir "$work/alone"
cp "$binary" "$work/alone/runeloom"
binary=$work/alone/runeloom
start alone-pcf --font "$pcf"
expect_refused "runeloom: $pcf: reading BDF, PCF and OpenType fonts is not installed: no runeloom-freetype.so in $work/alone"
start alone-psf --font "$uni2"
wait_until_ready
keys Escape
expect_exit 0
echo "ok: without the font module, PSF fonts read and an X11 font is refused with 2, naming it"
