// The text formats' writers, which font_writers.cpp chooses among, and the bits of text they
// share with it.
#pragma once

#include <cstdio>
#include <string>

#include "fontbuild/font_writers.h"

namespace fontbuild {

// X11's Bitmap Distribution Format, with the full set of XLFD properties.
std::string Bdf(const BuiltFont& font, const FontNames& names);

// A C header holding the glyphs as an array of unsigned char.
std::string CHeader(const BuiltFont& font, const FontFileOptions& options);

inline std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

}  // namespace fontbuild
