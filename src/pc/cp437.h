// Code page 437: the character set of the IBM PC's text-mode adapter. Every one of the 256 codes
// has a glyph, the low 32 and 7Fh included, so each maps to the Unicode character that looks the
// way the adapter draws it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace pc {

struct Cp437Glyph {
  std::uint8_t code;
  // How the code looks, as a Unicode character. 00h is drawn blank and shows as U+0020.
  char32_t unicode;
  // A plain-ASCII stand-in for terminals that cannot show Unicode: '+' '-' '|' for box drawing,
  // '#' for shades and blocks, the base letter for accented letters, '?' when nothing fits.
  char ascii;
};

// Indexed by code: kCp437[c].code == c. Defined in cp437.cpp.
extern const std::array<Cp437Glyph, 256> kCp437;

char32_t Cp437ToUnicode(std::uint8_t code);
char Cp437ToAscii(std::uint8_t code);

// The code whose glyph shows the typed character c, for characters from U+0020 up that are not
// control characters. U+0020 gives 20h, never 00h. A few look-alikes that users are likely to type
// are accepted too (Greek small beta for the sharp s at E1h, Greek mu for the micro sign at E6h,
// and so on). Characters with no glyph, and controls, give nothing.
std::optional<std::uint8_t> UnicodeToCp437(char32_t c);

}  // namespace pc
