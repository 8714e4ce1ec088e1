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

inline void PutUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
    return;
  }
  const int extra = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
  constexpr unsigned char kLead[] = {0, 0xC0, 0xE0, 0xF0};
  out.push_back(static_cast<char>(kLead[extra] | c >> (6 * extra)));
  for (int i = extra - 1; i >= 0; --i)
    out.push_back(static_cast<char>(0x80 | (c >> (6 * i) & 0x3F)));
}

}  // namespace fontbuild
