// Glyph names after the Adobe Glyph List convention, as font tools expect them: the name the
// Adobe Glyph List For New Fonts gives a character ("A", "ccedilla", "SF100000"), else "uni"
// and four hexadecimal digits ("uni263A"), or "u" and five or six beyond the first plane.
#pragma once

#include <string>

namespace fontbuild {

std::string GlyphName(char32_t c);

}  // namespace fontbuild
