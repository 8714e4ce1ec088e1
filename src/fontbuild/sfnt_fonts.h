// Whole sfnt fonts from a font's glyphs: an OpenType bitmap font (one 16-pixel strike, for
// fontconfig, Pango and GTK terminals) and a TrueType font whose outlines are the pixels (for
// browsers, Windows and macOS; crisp at 16, 32, 48 ... pixels).
#pragma once

#include <string>
#include <vector>

#include "fontbuild/font_glyphs.h"

namespace fontbuild {

std::string OpenTypeBitmapFont(const std::vector<OutGlyph>& glyphs, const FontNames& names);
std::string TrueTypeFont(const std::vector<OutGlyph>& glyphs, const FontNames& names);

}  // namespace fontbuild
