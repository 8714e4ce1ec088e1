// Fonts of the text-mode adapter: 256 glyphs of 8 x 16 pixels, one byte per row with bit 7 the
// leftmost pixel. They are parsed from PSF1 and PSF2 console fonts or from raw 4096-byte dumps of
// the adapter's character memory; the adapter's own standard font is built into the program.
// Other formats, compressed files and reading files are src/fontfile's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pc/glyph.h"

namespace pc {

inline constexpr std::size_t kFontGlyphCount = 256;
inline constexpr std::size_t kRawFontSize = kFontGlyphCount * kGlyphHeight;  // 4096
// Larger font files are refused before they are read, and larger contents of a compressed one.
inline constexpr std::size_t kMaxFontFileSize = 16 * 1024 * 1024;

struct FontBitmap {
  // Row r of code c is rows[c * kGlyphHeight + r].
  std::array<std::uint8_t, kRawFontSize> rows{};

  std::span<const std::uint8_t, kGlyphHeight> Glyph(std::uint8_t code) const {
    return std::span<const std::uint8_t, kGlyphHeight>(
        rows.data() + std::size_t{code} * kGlyphHeight, kGlyphHeight);
  }

  bool operator==(const FontBitmap&) const = default;
};

// What each of the 256 glyphs shows in Unicode, as a PSF font's table says: per code a list of
// texts, each one character or a sequence (a letter and a combining mark, say).
using FontUnicodeTable = std::array<std::vector<std::u32string>, kFontGlyphCount>;
using UnicodeEntry = std::vector<std::u32string>;

// A console font's glyphs past the 256 codes (the second half of a 512-glyph font), which the
// adapter cannot show but a font built from it keeps, each with its Unicode table entry (empty
// when the font has none).
struct ExtraGlyphs {
  std::vector<Glyph> glyphs;
  std::vector<UnicodeEntry> unicode;  // as many as glyphs

  bool operator==(const ExtraGlyphs&) const = default;
};

// Either a font or, when there is none, an error that names the file and says what is wrong.
struct FontLoadResult {
  std::optional<FontBitmap> font;
  std::string error;
  // The PSF file's Unicode table for the first 256 glyphs, when it has a whole one; a damaged
  // table is left out rather than refusing the glyphs.
  std::optional<FontUnicodeTable> unicode;
  // The glyphs past the first 256, with their part of the table when it is whole.
  ExtraGlyphs extra;
};

// Reads a font from the bytes of a file called name (used in error messages only). Accepted:
// PSF1 with 16-row glyphs (256 or 512 of them), PSF2 with 8 x 16 glyphs and at least 256 of
// them, and raw data of exactly 4096 bytes. The first 256 glyphs are the font, the rest extra.
// Safe on any bytes.
FontLoadResult ParseFont(std::span<const std::uint8_t> bytes, const std::string& name);

// Whether bytes, the start of a file, begin with the PSF1 or PSF2 mark.
bool StartsLikePsf(std::span<const std::uint8_t> bytes);

// "8 x 14 glyphs; runeloom edits 8 x 16": the one shape of a refusal of another glyph size;
// sizes lists what the font has ("6 x 12, 7 x 14").
std::string WrongGlyphSize(std::uint64_t width, std::uint64_t height);
std::string WrongGlyphSizes(const std::string& sizes);

// The adapter's standard code page 437 font, parsed once from the embedded copy of
// assets/standard-vga-8x16.psf.
const FontBitmap& StandardFont();

// The embedded bytes of assets/standard-vga-8x16.psf; defined by a source generated at build
// time.
std::span<const unsigned char> StandardFontData();

}  // namespace pc
