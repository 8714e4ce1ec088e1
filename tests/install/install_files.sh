#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a user gets: the program runs and
# says its version, runeloom-font runs, both manual pages render, the desktop entry is valid,
# the icons are there.
#   install_files.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
for tool in man desktop-file-validate file; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
prefix=$(mktemp -d "${TMPDIR:-/tmp}/runeloom-install-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

version=$("$prefix/bin/runeloom" --version) || fail "the installed runeloom --version failed"
[ "$version" = $'runeloom 1.1\nBrelvo v1.1' ] || fail "--version printed: $version"

# The window front end is a module found from the program as ../lib/runeloom/modules; the program itself
# does not link SDL. With an unreachable display the module is loaded (every symbol bound) and
# only SDL's connection fails.
module="$prefix/lib/runeloom/modules/runeloom-window.so"
if [ -f "$build/runeloom-window.so" ]; then
  [ -f "$module" ] || fail "the window module is not installed in lib/runeloom/modules"
  if ldd "$prefix/bin/runeloom" | grep -qi sdl; then fail "the installed runeloom links SDL"; fi
  why=$(DISPLAY=:65000 "$prefix/bin/runeloom" --window 2>&1 </dev/null) && fail "--window ran"
  { grep -q "cannot open a window" <<<"$why" && ! grep -q "not installed\|cannot be loaded" <<<"$why"; } ||
    fail "the installed program does not load its window module: $why"
fi

# FreeType's readers are a module too: the installed program reads an X11 font through it and
# does not link FreeType itself.
[ -f "$prefix/lib/runeloom/modules/runeloom-freetype.so" ] ||
  fail "the font module is not installed in lib/runeloom/modules"
if ldd "$prefix/bin/runeloom" | grep -qi freetype; then fail "the installed runeloom links FreeType"; fi
# zlib and GCC's unwinder are loaded when first used (a gzip-compressed font just below, the
# exception that ends every run), not at every start.
needed=$(readelf -d "$prefix/bin/runeloom" | grep NEEDED)
if grep -q "libz\|libgcc_s" <<<"$needed"; then fail "the installed runeloom needs at start: $needed"; fi
pcf=/usr/share/fonts/X11/misc/ter-u16n_iso-8859-1.pcf.gz
if [ -f "$pcf" ]; then
  why=$("$prefix/bin/runeloom" --terminal --font "$pcf" 2>&1 </dev/null) && fail "runeloom ran without a terminal"
  grep -q "lacks 105 of the 256 codes" <<<"$why" ||
    fail "the installed program does not read an X11 font through its module: $why"
fi

page=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/runeloom.1.gz" 2>"$prefix/man.err")
[ ! -s "$prefix/man.err" ] || fail "man warns: $(cat "$prefix/man.err")"
for part in SYNOPSIS OPTIONS KEYS MOUSE FILES "EXIT STATUS" EXAMPLES brelv.out --font; do
  grep -q -- "$part" <<<"$page" || fail "the manual page lacks $part"
done

"$prefix/bin/runeloom-font" --help | grep -q "^usage: runeloom-font" ||
  fail "the installed runeloom-font --help failed"
page=$(MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/runeloom-font.1.gz" 2>"$prefix/man.err")
[ ! -s "$prefix/man.err" ] || fail "man warns on runeloom-font.1: $(cat "$prefix/man.err")"
for part in SYNOPSIS OPTIONS "EXIT STATUS" EXAMPLES --until --strict setfont --name otb ttf \
  "WHERE FONTS GO"; do
  grep -q -- "$part" <<<"$page" || fail "runeloom-font's manual page lacks $part"
done

desktop-file-validate "$prefix/share/applications/runeloom.desktop" ||
  fail "the desktop entry is not valid"
for size in 16 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/runeloom.png"
  file "$icon" | grep -q "PNG image data, $size x $size" || fail "icon $icon: $(file "$icon")"
done
grep -q "<svg" "$prefix/share/icons/hicolor/scalable/apps/runeloom.svg" || fail "no SVG icon"
echo "installed: $(cd "$prefix" && find . -type f | sort | tr '\n' ' ')"
