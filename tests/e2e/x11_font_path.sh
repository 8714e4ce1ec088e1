#!/usr/bin/env bash
# The README's X11 recipe, end to end: runeloom-font's BDF (named with --name), bdftopcf,
# mkfontdir, then xset +fp and xset fp rehash on a private X server. The server lists the font
# under its XLFD name, and opening it reports the properties the BDF gave and the glyph cells.
# Usage: x11_font_path.sh path/to/runeloom (runeloom-font beside it). Exit 77 without Xvfb or
# the X font tools.
set -euo pipefail

binary=$(realpath "$1")
builder=$(dirname "$binary")/runeloom-font
[ -x "$builder" ] || { echo "FAIL: no runeloom-font beside $binary" >&2 && exit 1; }
for tool in Xvfb xset xlsfonts bdftopcf mkfontdir; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (scripts/ensure-packages.sh test installs it)"
    exit 77
  fi
done
source "$(dirname "$0")/lib/xvfb_session.sh"
start_session

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

readonly kName="-runeloom-runeloom test-medium-r-normal--16-160-72-72-c-80-iso10646-1"
mkdir "$work/fonts"
printf '{QXR 065, 1, 2, 4, 8, 16, 32, 64, 128, 255, 0, 129, 66, 36, 24, 90, 165}\r\n' >"$work/brelv.out"
"$builder" -q --name "Runeloom Test" -o "$work/mine.bdf" "$work/brelv.out"
bdftopcf -o "$work/fonts/mine.pcf" "$work/mine.bdf"
mkfontdir "$work/fonts"
xset +fp "$work/fonts"
xset fp rehash

listed=$(xlsfonts -fn "-runeloom-runeloom test-*--16-*")
[ "$listed" = "$kName" ] || fail "the server lists \"$listed\", expected \"$kName\""
echo "ok: xset +fp finds the font as $kName"

# Opening it: a character-cell font with the properties the BDF gave.
details=$(xlsfonts -ll -fn "$kName")
for expected in "font type:\s+Character Cell" "ascent:\s+12" "descent:\s+4" \
  "default char:\s+0x25a0" "FAMILY_NAME\s+Runeloom Test" "SPACING\s+C" "PIXEL_SIZE\s+16" \
  "AVERAGE_WIDTH\s+80" "CHARSET_REGISTRY\s+ISO10646"; do
  grep -qE -- "$expected" <<<"$details" || fail "opening the font shows no \"$expected\":
$details"
done
echo "ok: the X server opens it as a character-cell font with the BDF's properties"
