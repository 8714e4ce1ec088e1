/*
 * Builds a code-to-character table once, on first use, from the code page 437 list. It then uses
 * that table to copy a Unicode-indexed font's glyphs into the 256-code bitmap.
 */
#include "fontfile/cp437_table.h"

#include <algorithm>

#include "pc/cp437.h"

namespace fontfile {

const pc::FontUnicodeTable& Cp437Table() {
  static const pc::FontUnicodeTable table = [] {
    pc::FontUnicodeTable built;
    for (const pc::Cp437Glyph& glyph : pc::kCp437) {
      // A character is kept only where mapping it back gives this same code, so no character
      // serves two codes.
      if (pc::UnicodeToCp437(glyph.unicode) == glyph.code) {
        built[glyph.code].push_back(std::u32string(1, glyph.unicode));
      }
    }
    return built;
  }();
  return table;
}

std::size_t FillThroughCp437(const GlyphLookup& lookup, pc::FontBitmap& bitmap) {
  std::size_t missing = 0;
  for (std::size_t code = 0; code < pc::kFontGlyphCount; ++code) {
    const std::vector<std::u32string>& texts = Cp437Table()[code];
    if (texts.empty()) continue;  // 00h: no character of its own
    // Only the first character of a code is looked up; a missing glyph is counted and leaves that
    // code's rows untouched.
    const std::optional<pc::Glyph> glyph = lookup(texts.front().front());
    if (!glyph) {
      ++missing;
      continue;
    }
    // Code n's rows start at n * kGlyphHeight in the flat row array.
    std::copy(glyph->begin(), glyph->end(),
              bitmap.rows.begin() + static_cast<std::ptrdiff_t>(code * pc::kGlyphHeight));
  }
  return missing;
}

}  // namespace fontfile
