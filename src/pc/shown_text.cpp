/*
 * Maps code page 437 bytes to characters for display, through Cp437ToUnicode or Cp437ToAscii, and
 * builds UTF-8 rows from them. UnicodeLocale tells which form the locale can show.
 */
#include "pc/shown_text.h"

#include <langinfo.h>

#include <cstring>

#include "pc/cp437.h"
#include "utf8/utf8.h"

namespace pc {
namespace {

constexpr char32_t kUnicodeSpace = U' ';

}  // namespace

char32_t ShownCharacter(std::uint8_t code, bool unicode) {
  // Going through unsigned char keeps a byte above 7Fh from sign-extending into a huge char32_t.
  if (!unicode) return static_cast<char32_t>(static_cast<unsigned char>(Cp437ToAscii(code)));
  const char32_t character = Cp437ToUnicode(code);
  return character == 0 ? kUnicodeSpace : character;
}

std::string RowText(std::span<const std::uint8_t> codes, bool unicode) {
  std::string text;
  for (const std::uint8_t code : codes) utf8::Append(text, ShownCharacter(code, unicode));
  // In Unicode, code 0 shows as a space, so it is trimmed too. An all-blank row erases fully,
  // because npos + 1 is 0.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// nl_langinfo reports the current LC_CTYPE, which stays the C locale until setlocale is called.
bool UnicodeLocale() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

}  // namespace pc
