// One character's bitmap in the text modes, as the adapter's font memory, the font files and
// the editor all hold it: 16 rows top to bottom, one byte a row, bit 7 the leftmost of 8 pixels.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

inline constexpr int kGlyphHeight = 16;  // also the scan lines of a character row in mode 3
inline constexpr int kGlyphWidth = 8;
using Glyph = std::array<std::uint8_t, kGlyphHeight>;

}  // namespace pc
