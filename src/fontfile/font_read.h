// Font files as a font maker has them, read into the adapter's 256 codes: PSF1 and PSF2 console
// fonts, BDF and PCF (X11), OpenType bitmap fonts (their 8 x 16 strike), GNU Unifont .hex, any
// of them gzip-compressed, and raw 4096-byte dumps; each recognised by its content. The web
// page's build reads only the formats that need no library (see FormatsRead()).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "pc/font_file.h"

namespace fontfile {

struct Font {
  pc::FontBitmap bitmap;
  // A PSF font's own table; for every other format the code page 437 one (Cp437Table()).
  pc::FontUnicodeTable unicode;
  // A console font's glyphs past the 256 codes, with their table entries.
  pc::ExtraGlyphs extra;
  // Codes the font has no glyph for, which keep the standard font's: a font indexed by Unicode
  // may lack some of code page 437's characters.
  std::size_t missing = 0;
};

// Either a font or an error that names the file and says what is wrong.
struct ReadResult {
  std::optional<Font> font;
  std::string error;
};

// Reads a font from the bytes of a file called name (used in error messages only). Safe on any
// bytes.
ReadResult ReadFont(std::span<const std::uint8_t> bytes, const std::string& name);

// Reads the regular file at path (at most pc::kMaxFontFileSize bytes, read without waiting on a
// named pipe or a device) and parses it as above; errors name the path.
ReadResult LoadFont(const std::string& path);

// How many bytes at the start of a file LooksLikeFont needs.
inline constexpr std::size_t kSniffSize = 64;
// Whether the start of a file marks it as one of the formats read here (raw dumps have no
// mark): such a file is a font, never a records file.
bool LooksLikeFont(std::span<const std::uint8_t> start);

// The formats this build reads, for messages and help: "PSF1, PSF2, BDF, ...".
std::string FormatsRead();

}  // namespace fontfile
