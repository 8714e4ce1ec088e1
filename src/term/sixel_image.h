// A two-colour picture as a sixel image (DEC's graphics in a device control string), drawn by
// the terminal at its cursor. Every pixel of the picture is painted, in its colour last, and no
// other pixel is touched: the background select is "transparent", so the rows of the last
// six-row band below the picture keep what the terminal shows there.
#pragma once

#include <string>

#include "term/glyph_picture.h"

namespace terminal {

std::string SixelImage(const TwoColourPicture& picture);

}  // namespace terminal
