// UTF-8, for every text the program reads or writes in it: the browser's key texts, the Unicode
// tables of PSF fonts, the fonts runeloom-font writes and the terminal's characters. Permissive
// as those readers always were: any lead byte F7h or below with its continuation bytes gives
// the code point it spells.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace utf8 {

// Appends the bytes of one code point (U+0000..U+10FFFF).
void Append(std::string& out, char32_t character);
std::string Encode(char32_t character);

// The character that starts at text[at], at moved past it; nothing for a byte that cannot
// start one, a missing or wrong continuation byte, or the end of the text (at unchanged).
std::optional<char32_t> Decode(std::string_view text, std::size_t& at);
std::optional<char32_t> Decode(std::span<const std::uint8_t> bytes, std::size_t& at);

// The one character a text holds; nothing when it is empty, malformed or holds more.
std::optional<char32_t> SingleCharacter(std::string_view text);

// The characters of a whole text when it is well-formed UTF-8 in the strict sense (shortest
// forms only, no surrogates, nothing past U+10FFFF), as names a font holds must be; nothing
// otherwise.
std::optional<std::u32string> DecodeStrict(std::string_view text);

}  // namespace utf8
