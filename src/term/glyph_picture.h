// A glyph as the adapter draws it, at the size of the terminal's cells: the picture the
// terminal is sent where it can draw pixels (sixel_image.h, kitty_graphics.h).
#pragma once

#include <cstdint>
#include <vector>

#include "pc/glyph.h"
#include "term/cell_style.h"
#include "term/terminal_replies.h"

namespace terminal {

// Two colours, each pixel foreground (lit) or background.
struct TwoColourPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> lit;  // row by row, 1 for foreground
  std::uint32_t foreground = 0;   // 0xRRGGBB
  std::uint32_t background = 0;
  bool Lit(int x, int y) const { return lit[static_cast<std::size_t>(y * width + x)] != 0; }
};

// The foreground and background of an attribute as the terminal front end shows them at the
// colour depth (cell_style.h): the adapter's own colours in direct colour, the nearest of the
// cube and grey ramp at 256 colours, the terminal's named colours at 8 or 16 as it told them
// (bold as the bright one), else the adapter's. The foreground is steady where the attribute
// blinks.
struct PictureColours {
  std::uint32_t foreground;
  std::uint32_t background;
};
PictureColours ColoursOf(std::uint8_t attribute, ColourDepth depth,
                         const TerminalPalette& palette = {});

// The adapter's 9 x 16 dots of a cell holding the code (its glyph's eight dots and the ninth
// column) scaled to the cell: pixel p of n shows dot p * 9 / n (line p * 16 / n), so each dot
// is whole pixels where the cell is a multiple of the dots and nearest neighbour otherwise,
// and the picture fills the cell exactly. columns x rows cells side by side hold the same
// picture.
TwoColourPicture GlyphPicture(const pc::Glyph& glyph, std::uint8_t code, PictureColours colours,
                              CellPixels cell, int columns = 1, int rows = 1);

}  // namespace terminal
