#!/usr/bin/env python3
"""Draws Runeloom's application icon from the adapter's standard font.

The icon is one character cell of the editor's screen: the glyph of "R" from
assets/standard-vga-8x16.psf, bright white on the VGA's blue, centred in a square of 16 x 16
dots and scaled by whole dots with no smoothing, as the adapter would show it. It is written as
PNG at the sizes desktops ask for and as SVG, into assets/icons/; the same font always gives the
same bytes.

Usage: tools/make_icons.py [--font FILE] [--output DIR]
"""

import argparse
import os
import re
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PALETTE = os.path.join(ROOT, "src", "pc", "text_palette.h")


def vga_colour(name):
    """The VGA text palette's colour of that name, read from the program's one table."""
    row = re.compile(r"/\*\s*\d+ " + re.escape(name) +
                     r"\s*\*/ \{0x(..), 0x(..), 0x(..)\}")
    for line in open(PALETTE, encoding="utf-8"):
        match = row.search(line)
        if match:
            return tuple(int(value, 16) for value in match.groups())
    raise SystemExit(f"{PALETTE}: no colour {name!r}")


CODE = ord("R")
FOREGROUND = vga_colour("white")  # bright white
BACKGROUND = vga_colour("blue")
SIDE = 16  # dots: the 8 x 16 glyph centred in a square
SIZES = (16, 32, 48, 64, 128, 256)
PSF1_MAGIC = b"\x36\x04"


def read_glyph(path, code):
    data = open(path, "rb").read()
    if data[:2] != PSF1_MAGIC:
        raise SystemExit(f"{path}: not a PSF1 font")
    height = data[3]
    start = 4 + code * height
    return data[start:start + height]


def dots(glyph):
    """The square of dots: True where the glyph has a dot."""
    left = (SIDE - 8) // 2
    top = (SIDE - len(glyph)) // 2
    square = [[False] * SIDE for _ in range(SIDE)]
    for row, bits in enumerate(glyph):
        for column in range(8):
            square[top + row][left + column] = bool(bits & (0x80 >> column))
    return square


def png(square, size):
    scale = size // SIDE
    rows = []
    for row in square:
        line = b"".join(bytes(FOREGROUND if dot else BACKGROUND) * scale for dot in row)
        rows.extend([b"\x00" + line] * scale)

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def svg(square):
    colour = "#%02x%02x%02x"
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {SIDE} {SIDE}" '
             f'shape-rendering="crispEdges">',
             f'<rect width="{SIDE}" height="{SIDE}" fill="{colour % BACKGROUND}"/>']
    for y, row in enumerate(square):
        for x, dot in enumerate(row):
            if dot:
                parts.append(f'<rect x="{x}" y="{y}" width="1" height="1" '
                             f'fill="{colour % FOREGROUND}"/>')
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--font", default=os.path.join(ROOT, "assets/standard-vga-8x16.psf"))
    parser.add_argument("--output", default=os.path.join(ROOT, "assets/icons"))
    args = parser.parse_args()
    square = dots(read_glyph(args.font, CODE))
    os.makedirs(args.output, exist_ok=True)
    for size in SIZES:
        with open(os.path.join(args.output, f"runeloom-{size}.png"), "wb") as out:
            out.write(png(square, size))
    with open(os.path.join(args.output, "runeloom.svg"), "w") as out:
        out.write(svg(square))


if __name__ == "__main__":
    main()
