// Text mode 3 as the VGA shows it, for every layer that places, draws or reads text cells: the
// screen's geometry, the cell's dots, and the ninth-dot rule.
#pragma once

#include <cstdint>

#include "pc/glyph.h"

namespace pc {

// The screen in character cells.
inline constexpr int kTextColumns = 80;
inline constexpr int kTextRows = 25;

// A character cell in dots: 9 dots per character clock (dots 1..8 from the glyph, the ninth
// below) and a scan line per glyph row.
inline constexpr int kCellWidth = kGlyphWidth + 1;
inline constexpr int kCellHeight = kGlyphHeight;

// The picture the adapter sends to the monitor: 720 x 400.
inline constexpr int kScreenWidth = kTextColumns * kCellWidth;
inline constexpr int kScreenHeight = kTextRows * kCellHeight;

// The ninth dot: with Line Graphics Enable set (by the mode set) the adapter repeats dot 8 for
// codes C0h..DFh, the box-drawing range, so that horizontal lines join across cells; for every
// other code the ninth dot is background.
inline constexpr std::uint8_t kLineGraphicsFirst = 0xC0, kLineGraphicsLast = 0xDF;
constexpr bool RepeatsEighthDot(std::uint8_t code) {
  return code >= kLineGraphicsFirst && code <= kLineGraphicsLast;
}

}  // namespace pc
