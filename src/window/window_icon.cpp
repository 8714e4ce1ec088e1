/*
 * Renders a font glyph as a square icon in palette colours. Every pixel starts as background, then
 * each set dot of the glyph paints a scale x scale block of foreground, centred in the square.
 */
#include "window/window_icon.h"

#include <algorithm>

namespace window {
namespace {

// As the installed application icon (tools/make_icons.py): bright white on the VGA's blue.
constexpr int kForeground = 15;
constexpr int kBackground = 1;

// Dot 0 is the leftmost dot, the high bit of the line's byte.
bool DotSet(const pc::Glyph& glyph, int dot, int line) {
  return (glyph[static_cast<std::size_t>(line)] >> (pc::kGlyphWidth - 1 - dot) & 1) != 0;
}

}  // namespace

std::vector<render::Argb> IconPixels(const pc::Glyph& glyph, int size) {
  std::vector<render::Argb> pixels(static_cast<std::size_t>(size) * size,
                                   render::PaletteArgb(kBackground));
  // A 16-line glyph at size 48 gets scale 3: it is 24 x 48 pixels, with left 12 and top 0. At size
  // 16 or below the scale stays 1, and any negative offset is clipped by the loop bounds.
  const int scale = std::max(1, size / pc::kGlyphHeight);
  const int left = (size - pc::kGlyphWidth * scale) / 2;
  const int top = (size - pc::kGlyphHeight * scale) / 2;
  for (int y = std::max(0, top); y < std::min(size, top + pc::kGlyphHeight * scale); ++y)
    for (int x = std::max(0, left); x < std::min(size, left + pc::kGlyphWidth * scale); ++x)
      if (DotSet(glyph, (x - left) / scale, (y - top) / scale))
        pixels[static_cast<std::size_t>(y) * size + x] = render::PaletteArgb(kForeground);
  return pixels;
}

}  // namespace window
