// The characters a terminal shows for the adapter's cells. A terminal draws its own font, so
// a cell is shown as the code page 437 character it holds, as Unicode or as an ASCII stand-in.
// A cell whose glyph in font memory was changed by the program shows instead the character
// whose standard glyph comes closest to the new one.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "pc/display.h"
#include "pc/font_file.h"
#include "pc/shown_text.h"

namespace terminal {

using pc::Glyph;
using GlyphTable = pc::DisplayFont;
// For each code, the code whose standard appearance the terminal shows for it.
using ShownCodes = std::array<std::uint8_t, pc::kFontGlyphCount>;

// The pixels in which two glyphs differ.
int GlyphDistance(const Glyph& a, std::span<const std::uint8_t, pc::kGlyphHeight> b);

// Each code whose current glyph equals its standard glyph shows itself. Any other shows the
// code whose standard glyph differs from the current one in the fewest pixels, the lowest
// code on a tie; a blank current glyph shows a space.
ShownCodes MatchGlyphs(const GlyphTable& current, const pc::FontBitmap& standard);

using pc::RowText;
using pc::ShownCharacter;

}  // namespace terminal
