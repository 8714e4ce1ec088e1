// What every writer of a whole font works from: the font as a sequence of 8 x 16 glyphs, each
// with the Unicode characters it shows, and the names the font carries. A character shown by
// several glyphs belongs to the first; one glyph may show several characters.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fontbuild/records.h"

namespace fontbuild {

// The pixel geometry every format shares: a cell of 8 x 16 pixels whose baseline lies under
// its twelfth row, so 12 rows stand above it and 4 below.
inline constexpr int kCellWidth = 8;
inline constexpr int kCellHeight = 16;
inline constexpr int kCellAscent = 12;
inline constexpr int kCellDescent = kCellHeight - kCellAscent;

struct OutGlyph {
  std::array<std::uint8_t, kCellHeight> rows{};  // top row first, bit 7 the leftmost pixel
  std::vector<char32_t> characters;              // the first is the glyph's own
  std::size_t code = 0;                          // its place in the font
};

// The names a font holds where its format has room for them.
struct FontNames {
  std::string family = "Runeloom";
  std::string copyright;  // empty: none
  std::string version;    // the program's, as "1.2.3"
};

// The font's glyphs in code order with their characters (single characters of the Unicode
// table; sequences need shaping tables and are left to the console formats).
std::vector<OutGlyph> FontGlyphs(const BuiltFont& font);

// The glyph that shows c, if any.
const OutGlyph* GlyphShowing(const std::vector<OutGlyph>& glyphs, char32_t c);

}  // namespace fontbuild
