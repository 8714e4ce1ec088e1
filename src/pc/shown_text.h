// The text that stands for code page 437 codes outside the adapter: in a terminal, and on
// standard output once the program has ended. Each code shows as the Unicode character that looks
// the way the adapter draws it, or as an ASCII stand-in where Unicode cannot be shown.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace pc {

// The character shown for a code: Unicode (00h as a space) or an ASCII stand-in.
char32_t ShownCharacter(std::uint8_t code, bool unicode);

// A row of code page 437 bytes as text, trailing spaces removed.
std::string RowText(std::span<const std::uint8_t> codes, bool unicode);

// Whether the locale in force (LC_CTYPE) writes text as UTF-8, so Unicode can be shown.
bool UnicodeLocale();

}  // namespace pc
