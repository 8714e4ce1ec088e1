// The window's icon: one glyph of the adapter's standard font (the one --font gives, if any),
// drawn as one text cell, bright white on blue like the installed application icon, on a
// square at several sizes, so that the desktop need not blur one.
#pragma once

#include <array>
#include <vector>

#include "pc/glyph.h"
#include "render/vga_text_renderer.h"

namespace window {

inline constexpr unsigned char kIconCharacter = 'R';
inline constexpr std::array<int, 4> kIconSizes{16, 32, 48, 64};

// size x size pixels, row by row: the glyph at the largest whole scale that fits the square's
// height, centred.
std::vector<render::Argb> IconPixels(const pc::Glyph& glyph, int size);

}  // namespace window
