// A glyph's pixels as outlines: the boundary of the lit pixels, traced along the pixel grid
// into closed contours that never overlap, so that any renderer fills exactly the lit pixels
// whatever its fill rule. Outer contours run clockwise, holes counter-clockwise (TrueType's
// direction: the filled side on the right).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace fontbuild {

// A corner of the pixel grid: x from the cell's left edge, y up from its bottom edge, in pixels.
struct GridPoint {
  int x = 0, y = 0;
  bool operator==(const GridPoint&) const = default;
};
using Contour = std::vector<GridPoint>;  // corners only: no point lies between two in line

// The contours of 8-pixel-wide rows, top row first, bit 7 the leftmost pixel. Lit pixels that
// touch only at a corner get separate contours.
std::vector<Contour> PixelContours(std::span<const std::uint8_t> rows);

}  // namespace fontbuild
