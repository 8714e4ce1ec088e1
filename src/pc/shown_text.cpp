#include "pc/shown_text.h"

#include <langinfo.h>

#include <cstring>

#include "pc/cp437.h"

namespace pc {
namespace {

constexpr char32_t kUnicodeSpace = U' ';

// UTF-8: the lead byte's marker and the number of payload bits per length.
constexpr char32_t kOneByteLimit = 0x80;
constexpr char32_t kTwoByteLimit = 0x800;
constexpr char32_t kThreeByteLimit = 0x10000;
constexpr unsigned kContinuationBits = 6;
constexpr unsigned char kContinuationMarker = 0x80;
constexpr unsigned char kContinuationMask = 0x3F;
constexpr unsigned char kTwoByteMarker = 0xC0;
constexpr unsigned char kThreeByteMarker = 0xE0;
constexpr unsigned char kFourByteMarker = 0xF0;

char ContinuationByte(char32_t character, unsigned shift) {
  return static_cast<char>(kContinuationMarker | ((character >> shift) & kContinuationMask));
}

}  // namespace

char32_t ShownCharacter(std::uint8_t code, bool unicode) {
  if (!unicode) return static_cast<char32_t>(static_cast<unsigned char>(Cp437ToAscii(code)));
  const char32_t character = Cp437ToUnicode(code);
  return character == 0 ? kUnicodeSpace : character;
}

std::string Utf8Of(char32_t c) {
  std::string bytes;
  if (c < kOneByteLimit) {
    bytes += static_cast<char>(c);
  } else if (c < kTwoByteLimit) {
    bytes += static_cast<char>(kTwoByteMarker | (c >> kContinuationBits));
    bytes += ContinuationByte(c, 0);
  } else if (c < kThreeByteLimit) {
    bytes += static_cast<char>(kThreeByteMarker | (c >> (2 * kContinuationBits)));
    bytes += ContinuationByte(c, kContinuationBits);
    bytes += ContinuationByte(c, 0);
  } else {
    bytes += static_cast<char>(kFourByteMarker | (c >> (3 * kContinuationBits)));
    bytes += ContinuationByte(c, 2 * kContinuationBits);
    bytes += ContinuationByte(c, kContinuationBits);
    bytes += ContinuationByte(c, 0);
  }
  return bytes;
}

std::string RowText(std::span<const std::uint8_t> codes, bool unicode) {
  std::string text;
  for (const std::uint8_t code : codes) text += Utf8Of(ShownCharacter(code, unicode));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

bool UnicodeLocale() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

}  // namespace pc
