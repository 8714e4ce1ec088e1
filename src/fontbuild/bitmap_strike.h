// The EBLC and EBDT tables of an OpenType bitmap font: one strike of 16 pixels per em holding
// every glyph, .notdef included, as 8 x 16 pixels with the same metrics.
#pragma once

#include <string>
#include <vector>

#include "fontbuild/font_glyphs.h"

namespace fontbuild::sfnt {

struct StrikeTables {
  std::string eblc, ebdt;
};

StrikeTables BitmapStrike(const std::vector<OutGlyph>& glyphs);

}  // namespace fontbuild::sfnt
