// The one mapping between the 256 codes and Unicode that fonts are read and written through.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>

#include "pc/font_file.h"

namespace fontfile {

// Code page 437 as a Unicode table: each code maps to its character, except where that
// character belongs to another code (00h draws U+0020 too, which is 20h's).
const pc::FontUnicodeTable& Cp437Table();

// The glyph a font indexed by Unicode has for a character, if any.
using GlyphLookup = std::function<std::optional<pc::Glyph>(char32_t)>;

// Fills every code that has a character in Cp437Table() with the font's glyph for it, over
// bitmap; returns how many such codes the font lacks (they keep what bitmap had).
std::size_t FillThroughCp437(const GlyphLookup& lookup, pc::FontBitmap& bitmap);

}  // namespace fontfile
