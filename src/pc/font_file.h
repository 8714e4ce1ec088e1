// Fonts of the text-mode adapter: 256 glyphs of 8 x 16 pixels, one byte per row with bit 7 the
// leftmost pixel. They are read from PSF1 and PSF2 console fonts or from raw 4096-byte dumps of
// the adapter's character memory; the adapter's own standard font is built into the program.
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
// Larger files are refused before they are read.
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

// Either a font or, when there is none, an error that names the file and says what is wrong.
struct FontLoadResult {
  std::optional<FontBitmap> font;
  std::string error;
  // The PSF file's Unicode table for the first 256 glyphs, when it has a whole one; a damaged
  // table is left out rather than refusing the glyphs.
  std::optional<FontUnicodeTable> unicode;
};

// Reads a font from the bytes of a file called name (used in error messages only). Accepted:
// PSF1 with 16-row glyphs (256 or 512 of them), PSF2 with 8 x 16 glyphs and at least 256 of
// them, and raw data of exactly 4096 bytes. Only the first 256 glyphs are kept. Safe on any bytes.
FontLoadResult ParseFont(std::span<const std::uint8_t> bytes, const std::string& name);

// Whether bytes, the start of a file, begin with the PSF1 or PSF2 mark.
bool StartsLikePsf(std::span<const std::uint8_t> bytes);

// Reads the file at path and parses it as above; errors name the path.
FontLoadResult LoadFontFile(const std::string& path);

// The adapter's standard code page 437 font, parsed once from the embedded copy of
// assets/standard-vga-8x16.psf.
const FontBitmap& StandardFont();

// The embedded bytes of assets/standard-vga-8x16.psf; defined by a source generated at build
// time.
std::span<const unsigned char> StandardFontData();

}  // namespace pc
