// The tables every sfnt font of ours holds, outlines or bitmaps: head, hhea, hmtx, maxp, OS/2,
// name, post and cmap. Glyph 0 is .notdef; glyph i + 1 is the font's glyph i.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fontbuild/font_glyphs.h"

namespace fontbuild::sfnt {

// Font units: a pixel is kUnitsPerPixel units square, so that pixel edges fall on whole pixels
// at 16, 32, 48 ... pixels per em.
inline constexpr int kUnitsPerPixel = 64;
inline constexpr int kUnitsPerEm = kCellHeight * kUnitsPerPixel;
inline constexpr int kAdvance = kCellWidth * kUnitsPerPixel;
inline constexpr int kAscent = kCellAscent * kUnitsPerPixel;
inline constexpr int kDescent = kCellDescent * kUnitsPerPixel;

struct Box {
  int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// What the shared tables say about the glyphs, in font units.
struct FontFacts {
  std::size_t glyphCount = 0;      // .notdef included
  std::vector<int> leftBearings;   // per glyph: its outline's xMin, 0 without one
  std::vector<int> rightEdges;     // per glyph: its outline's xMax, -1 without one
  Box box;                         // of every outline; the cell for bitmaps
  int xHeight = 0, capHeight = 0;  // tops of "x" and "H"
  bool outlines = false;           // TrueType outlines (else bitmaps only)
  unsigned maxPoints = 0, maxContours = 0;
};

// The characters of the glyphs, sorted, each with its glyph number.
struct CharacterGlyph {
  char32_t c;
  std::uint16_t glyph;
};
std::vector<CharacterGlyph> CharacterMap(const std::vector<OutGlyph>& glyphs);

std::string Head(const FontFacts& facts, const FontNames& names);
std::string Hhea(const FontFacts& facts);
std::string Hmtx(const FontFacts& facts);
std::string Maxp(const FontFacts& facts);
std::string Os2(const FontFacts& facts, const std::vector<CharacterGlyph>& map);
std::string Name(const FontNames& names);
std::string Post();
std::string Cmap(const std::vector<CharacterGlyph>& map);

// The top of the highest lit pixel of the glyph showing c, in units above the baseline; 0 when
// the font has no such glyph.
int InkTop(const std::vector<OutGlyph>& glyphs, char32_t c);

}  // namespace fontbuild::sfnt
