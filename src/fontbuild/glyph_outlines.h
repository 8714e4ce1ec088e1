// TrueType's glyf and loca tables for glyphs whose outlines are their pixels.
#pragma once

#include <string>
#include <vector>

#include "fontbuild/font_glyphs.h"
#include "fontbuild/sfnt_tables.h"

namespace fontbuild::sfnt {

struct OutlineTables {
  std::string glyf, loca;  // loca with 32-bit offsets
};

// The outlines of .notdef (empty) and of each glyph, filling in facts' bounds and maxima.
OutlineTables Outlines(const std::vector<OutGlyph>& glyphs, FontFacts& facts);

}  // namespace fontbuild::sfnt
