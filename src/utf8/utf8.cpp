/*
 * Encodes and decodes UTF-8 from one table of the four sequence lengths, each entry holding the
 * lead byte's marker, its payload mask and the first code point that needs that length. Append
 * picks the length by code point, and Decode picks it from the lead byte, then rebuilds the value
 * from the payload bits. Decode checks only the byte pattern and moves `at` only on success.
 * DecodeStrict adds the range, surrogate and overlong checks, the last by re-encoding each
 * character.
 */
#include "utf8/utf8.h"

#include <array>

namespace utf8 {
namespace {

// By length: the lead byte's marker, the mask of its payload bits, the first code point that
// needs the length.
struct Form {
  unsigned char marker;
  unsigned char leadBits;
  char32_t first;
};
constexpr auto kForms = std::to_array<Form>({
    /* 1 byte  */ {0x00, 0x7F, 0x0000},
    /* 2 bytes */ {0xC0, 0x1F, 0x0080},
    /* 3 bytes */ {0xE0, 0x0F, 0x0800},
    /* 4 bytes */ {0xF0, 0x07, 0x10000},
});
constexpr unsigned kContinuationBits = 6;
constexpr unsigned char kContinuationMarker = 0x80;
constexpr unsigned char kContinuationMask = 0x3F;     // its payload bits
constexpr unsigned char kContinuationTagMask = 0xC0;  // its top bits, 10 in a continuation byte

// The length of the character a lead byte starts; 0 for a byte that cannot start one.
std::size_t LengthOf(unsigned char lead) {
  // A byte matches at most one form: C3h & E0h is C0h, so length 2. Continuation bytes 80h..BFh
  // and F8h..FFh match none and give 0.
  for (std::size_t length = kForms.size(); length >= 1; --length) {
    const Form& form = kForms[length - 1];
    const auto leadMask = static_cast<unsigned char>(~form.leadBits);
    if ((lead & leadMask) == form.marker) return length;
  }
  return 0;
}

}  // namespace

void Append(std::string& out, char32_t character) {
  // The length grows while the character reaches the next form's first code point, so E9h is past
  // 80h but below 800h and takes 2 bytes.
  std::size_t length = 1;
  while (length < kForms.size() && character >= kForms[length].first) ++length;
  const unsigned shift = kContinuationBits * static_cast<unsigned>(length - 1);
  // The lead byte holds the bits above the 6 that each continuation byte carries. For E9h, shift 6
  // gives C0h | 3 = C3h, then 80h | 29h = A9h.
  out.push_back(static_cast<char>(kForms[length - 1].marker | (character >> shift)));
  for (unsigned bits = shift; bits > 0; bits -= kContinuationBits)
    out.push_back(static_cast<char>(
        kContinuationMarker | ((character >> (bits - kContinuationBits)) & kContinuationMask)));
}

std::string Encode(char32_t character) {
  std::string bytes;
  Append(bytes, character);
  return bytes;
}

std::optional<char32_t> Decode(std::string_view text, std::size_t& at) {
  if (at >= text.size()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = LengthOf(lead);
  // A lead that cannot start a character, or too few bytes left for its length, fails with `at`
  // unchanged.
  if (length == 0 || text.size() - at < length) return std::nullopt;
  char32_t character = lead & kForms[length - 1].leadBits;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    // Each following byte must have the form 10xxxxxx, or the decode fails with `at` unchanged.
    if ((next & kContinuationTagMask) != kContinuationMarker) return std::nullopt;
    character = (character << kContinuationBits) | (next & kContinuationMask);
  }
  at += length;
  return character;
}

std::optional<char32_t> Decode(std::span<const std::uint8_t> bytes, std::size_t& at) {
  // The bytes are viewed as chars and decoded the same way.
  return Decode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), at);
}

std::optional<char32_t> SingleCharacter(std::string_view text) {
  std::size_t at = 0;
  const std::optional<char32_t> character = Decode(text, at);
  // Fails unless the text is exactly one character: "ab" decodes 'a' but leaves `at` at 1.
  if (!character || at != text.size()) return std::nullopt;
  return character;
}

std::optional<std::u32string> DecodeStrict(std::string_view text) {
  constexpr char32_t kLastCharacter = 0x10FFFF;
  constexpr char32_t kFirstSurrogate = 0xD800, kLastSurrogate = 0xDFFF;
  std::u32string characters;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = at;
    const std::optional<char32_t> c = Decode(text, at);
    // Decode takes values above 10FFFFh (from leads F5h..F7h) and surrogates; both are refused
    // here.
    if (!c || *c > kLastCharacter || (*c >= kFirstSurrogate && *c <= kLastSurrogate))
      return std::nullopt;
    // An overlong form encodes shorter: C0h 80h decodes to 0, but Encode(0) is one byte, so the
    // lengths differ.
    if (Encode(*c).size() != at - start) return std::nullopt;  // an overlong form
    characters.push_back(*c);
  }
  return characters;
}

}  // namespace utf8
