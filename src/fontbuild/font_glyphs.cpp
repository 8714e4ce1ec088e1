/*
 * Turns a BuiltFont into the OutGlyph list the writers share. There is one glyph per entry of the
 * font's Unicode table, with rows copied from its bitmap and the characters it can claim.
 * GlyphShowing then finds a character's glyph by a linear search in code order.
 */
#include "fontbuild/font_glyphs.h"

#include <algorithm>
#include <unordered_set>

namespace fontbuild {
namespace {
// Unicode scalar values only: surrogates and values past U+10FFFF can be neither encoded nor
// named.
bool IsScalarValue(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }
}  // namespace

std::vector<OutGlyph> FontGlyphs(const BuiltFont& font) {
  std::vector<OutGlyph> glyphs(font.unicode.size());
  std::unordered_set<char32_t> claimed;
  for (std::size_t code = 0; code < glyphs.size(); ++code) {
    OutGlyph& glyph = glyphs[code];
    glyph.code = code;
    const auto rows = font.bitmap.Glyph(static_cast<std::uint8_t>(code));
    std::copy(rows.begin(), rows.end(), glyph.rows.begin());
    for (const std::u32string& text : font.unicode[code]) {
      // Only one-character entries count. A character already claimed by a lower code is skipped,
      // so it belongs to its first glyph.
      if (text.size() == 1 && IsScalarValue(text[0]) && claimed.insert(text[0]).second)
        glyph.characters.push_back(text[0]);
    }
  }
  return glyphs;
}

const OutGlyph* GlyphShowing(const std::vector<OutGlyph>& glyphs, char32_t c) {
  for (const OutGlyph& glyph : glyphs) {
    if (std::find(glyph.characters.begin(), glyph.characters.end(), c) != glyph.characters.end())
      return &glyph;
  }
  return nullptr;
}

}  // namespace fontbuild
