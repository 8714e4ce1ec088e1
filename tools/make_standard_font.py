#!/usr/bin/env python3
"""Builds assets/standard-vga-8x16.psf, the adapter's standard code page 437 font.

The glyphs come from the Linux console fonts of Debian's console-setup-linux package
(/usr/share/consolefonts), which its copyright file declares public domain. Each of the 256 codes is looked up by the Unicode character it
shows, taken from the kCp437 table in src/pc/cp437.cpp, so that table is the only place where the
code page is written down. The *-VGA16 fonts are searched first, in PREFERRED_VGA16 order and then
the rest of them by name; a character none of them has comes from FALLBACK_FONTS, other 8 x 16
console fonts, and is reported.

Codes taken from elsewhere with console-setup-linux 1.221 (Debian 12):
  10h U+25BA BLACK RIGHT-POINTING POINTER  from Ethiopian-Goha16
  11h U+25C4 BLACK LEFT-POINTING POINTER   from Ethiopian-Goha16
  FEh U+25A0 BLACK SQUARE                  from Uni2-TerminusBoldVGA16
The VGA16 fonts carry only the smaller U+25B6/U+25C0 triangles; Ethiopian-Goha16 draws the two
pointers in the full-height shape of the VGA character generator. The VGA16 fonts draw U+25A0 as
a 7 x 9 block filling most of the cell, where the character generator has a small square in its
middle; Uni2-TerminusBoldVGA16 has such a square (SHAPE_OVERRIDES).

Codes 00h and FFh (no-break space) are blank. The output is PSF1 with 256 glyphs of 16 rows and
no Unicode table; the same inputs always give the same bytes.

Usage: tools/make_standard_font.py [--fonts DIR] [--output FILE] [--show CHARS]
"""

import argparse
import gzip
import os
import re
import struct
import sys
import unicodedata

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CP437_SOURCE = os.path.join(ROOT, "src", "pc", "cp437.cpp")
DEFAULT_OUTPUT = os.path.join(ROOT, "assets", "standard-vga-8x16.psf")
DEFAULT_FONTS = "/usr/share/consolefonts"

# FullGreek-VGA16 comes first because it (like FullCyrSlav-VGA16, which lacks the Greek letters)
# draws the double-line box pieces (B5h..BEh, C6h..D8h) with two lines and 1Eh/1Fh as solid
# triangles; the other VGA16 fonts stand single lines and arrows in for them.
PREFERRED_VGA16 = ["FullGreek-VGA16", "Uni2-VGA16", "Lat15-VGA16", "Uni1-VGA16"]
# Other 8 x 16 fonts, in the order they are asked for characters the VGA16 fonts lack: first the
# ones whose shapes follow the VGA character generator, then any other.
FALLBACK_FONTS = ["Ethiopian-Goha16", "Ethiopian-GohaClassic16", "Uni2-TerminusBoldVGA16",
                  "Uni2-Fixed16"]
# Codes whose VGA16 glyph is not the shape of the character generator, and the font to take them
# from instead.
SHAPE_OVERRIDES = {0xFE: "Uni2-TerminusBoldVGA16"}
BLANK_CODES = (0x00, 0xFF)
GLYPH_ROWS = 16


class Font:
    def __init__(self, name, glyphs, unicode_map):
        self.name = name
        self.glyphs = glyphs  # list of 16-byte strings
        self.unicode_map = unicode_map  # code point -> glyph index (first glyph wins)


def read_font(path):
    """Reads a PSF1 or PSF2 font (gzip-compressed or not); returns None unless it is 8 x 16 with
    a Unicode table."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    name = os.path.basename(path).split(".")[0]
    if data[:2] == b"\x36\x04":
        mode, charsize = data[2], data[3]
        count = 512 if mode & 0x01 else 256
        if charsize != GLYPH_ROWS or not mode & 0x06:
            return None
        glyphs = [data[4 + i * charsize:4 + (i + 1) * charsize] for i in range(count)]
        table = data[4 + count * charsize:]
        unicode_map = {}
        index, in_sequence = 0, False
        for (value,) in struct.iter_unpack("<H", table[:len(table) // 2 * 2]):
            if index >= count:
                break
            if value == 0xFFFF:
                index, in_sequence = index + 1, False
            elif value == 0xFFFE:
                in_sequence = True
            elif not in_sequence:
                unicode_map.setdefault(value, index)
        return Font(name, glyphs, unicode_map)
    if data[:4] == b"\x72\xb5\x4a\x86":
        _, header_size, flags, count, charsize, height, width = struct.unpack("<7I", data[4:32])
        if width != 8 or height != GLYPH_ROWS or charsize != GLYPH_ROWS or not flags & 0x01:
            return None
        glyphs = [data[header_size + i * charsize:header_size + (i + 1) * charsize]
                  for i in range(count)]
        entries = data[header_size + count * charsize:].split(b"\xff")
        unicode_map = {}
        for index, entry in enumerate(entries[:count]):
            singles = entry.split(b"\xfe")[0]  # what follows 0xFE are sequences
            for char in singles.decode("utf-8"):
                unicode_map.setdefault(ord(char), index)
        return Font(name, glyphs, unicode_map)
    return None


def read_cp437_table(path):
    """Returns the 256 Unicode values of kCp437, indexed by code."""
    with open(path, encoding="utf-8") as f:
        source = f.read()
    entries = re.findall(r"\{\s*0x([0-9A-Fa-f]{2})\s*,\s*0x([0-9A-Fa-f]+)\s*,", source)
    table = {}
    for code_text, unicode_text in entries:
        code = int(code_text, 16)
        if code in table:
            sys.exit(f"{path}: code {code:02X}h appears twice")
        table[code] = int(unicode_text, 16)
    if sorted(table) != list(range(256)):
        sys.exit(f"{path}: expected entries for codes 00h..FFh, found {len(table)}")
    return [table[code] for code in range(256)]


def load_fonts(directory, names):
    fonts = []
    for name in names:
        paths = [os.path.join(directory, name + ext) for ext in (".psf.gz", ".psf")]
        path = next((p for p in paths if os.path.exists(p)), None)
        if path is None:
            continue
        font = read_font(path)
        if font is not None:
            fonts.append(font)
    return fonts


def font_names(directory):
    return sorted(entry.split(".")[0] for entry in os.listdir(directory)
                  if entry.endswith(".psf.gz") or entry.endswith(".psf"))


def build(fonts_dir, cp437):
    names = font_names(fonts_dir)
    vga16 = [n for n in PREFERRED_VGA16 if n in names]
    vga16 += [n for n in names if n.endswith("-VGA16") and n not in vga16]
    fallback = [n for n in FALLBACK_FONTS if n in names]
    fallback += [n for n in names if n not in vga16 and n not in fallback]
    primary_fonts = load_fonts(fonts_dir, vga16)
    if not primary_fonts:
        sys.exit(f"no 8 x 16 *-VGA16 fonts in {fonts_dir}; install console-setup-linux")
    fallback_fonts = None  # read only when needed

    glyphs, fallbacks = [], []
    for code, char in enumerate(cp437):
        if code in BLANK_CODES:
            glyphs.append(bytes(GLYPH_ROWS))
            continue
        found = None
        if code in SHAPE_OVERRIDES:
            override = load_fonts(fonts_dir, [SHAPE_OVERRIDES[code]])
            if not override or char not in override[0].unicode_map:
                sys.exit(f"{SHAPE_OVERRIDES[code]} in {fonts_dir} has no U+{char:04X}")
            found = override[0]
            fallbacks.append((code, char, found.name))
        if found is None:
            found = next((f for f in primary_fonts if char in f.unicode_map), None)
        if found is None:
            if fallback_fonts is None:
                fallback_fonts = load_fonts(fonts_dir, fallback)
            found = next((f for f in fallback_fonts if char in f.unicode_map), None)
            if found is None:
                sys.exit(f"no font in {fonts_dir} has U+{char:04X} for code {code:02X}h")
            fallbacks.append((code, char, found.name))
        glyphs.append(bytes(found.glyphs[found.unicode_map[char]]))
    return glyphs, fallbacks


def ascii_art(glyph):
    return ["".join("#" if row & (0x80 >> bit) else "." for bit in range(8)) for row in glyph]


def show(glyphs, cp437, chars):
    columns = []
    for char in chars:
        if ord(char) not in cp437:
            print(f"U+{ord(char):04X} is not in code page 437", file=sys.stderr)
            continue
        code = cp437.index(ord(char)) if ord(char) != 0x20 else 0x20
        columns.append((f"{code:02X}h {char}", ascii_art(glyphs[code])))
    print("   ".join(title.ljust(8) for title, _ in columns))
    for row in range(GLYPH_ROWS):
        print("   ".join(art[row] for _, art in columns))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--fonts", default=DEFAULT_FONTS, help="console font directory")
    parser.add_argument("--output", default=DEFAULT_OUTPUT, help="PSF1 file to write")
    parser.add_argument("--show", default="A\u2554\u263a\u25a0\u00e9",
                        help="characters to print as pictures afterwards")
    args = parser.parse_args()

    cp437 = read_cp437_table(CP437_SOURCE)
    glyphs, fallbacks = build(args.fonts, cp437)
    with open(args.output, "wb") as f:
        f.write(bytes([0x36, 0x04, 0x00, GLYPH_ROWS]) + b"".join(glyphs))
    print(f"wrote {args.output}: 256 glyphs of 8 x {GLYPH_ROWS}")
    if fallbacks:
        print("codes not taken from a VGA16 font:")
        for code, char, source in fallbacks:
            print(f"  {code:02X}h U+{char:04X} {unicodedata.name(chr(char), '?')} from {source}")
    else:
        print("every code came from a VGA16 font")
    if args.show:
        show(glyphs, cp437, args.show)


if __name__ == "__main__":
    main()
