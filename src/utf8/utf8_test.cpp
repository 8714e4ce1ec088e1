#include "utf8/utf8.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Each length's first and last code point, and characters the program meets.
struct RoundTrip {
  char32_t character;
  std::string_view bytes;
};
constexpr auto kRoundTrips = std::to_array<RoundTrip>({
    /*  0 NUL           */ {U'\0', std::string_view("\0", 1)},
    /*  1 A             */ {U'A', "A"},
    /*  2 last of 1     */ {0x7F, "\x7F"},
    /*  3 first of 2    */ {0x80, "\xC2\x80"},
    /*  4 e acute       */ {0xE9, "\xC3\xA9"},
    /*  5 last of 2     */ {0x7FF, "\xDF\xBF"},
    /*  6 first of 3    */ {0x800, "\xE0\xA0\x80"},
    /*  7 black square  */ {0x25A0, "\xE2\x96\xA0"},
    /*  8 last of 3     */ {0xFFFF, "\xEF\xBF\xBF"},
    /*  9 first of 4    */ {0x10000, "\xF0\x90\x80\x80"},
    /* 10 grinning face */ {0x1F600, "\xF0\x9F\x98\x80"},
    /* 11 last of all   */ {0x10FFFF, "\xF4\x8F\xBF\xBF"},
});

TEST(Utf8, EncodesAndDecodesEachLength) {
  for (std::size_t i = 0; i < kRoundTrips.size(); ++i) {
    const RoundTrip& c = kRoundTrips[i];
    EXPECT_EQ(utf8::Encode(c.character), c.bytes) << "row " << i;
    std::size_t at = 0;
    EXPECT_EQ(utf8::Decode(c.bytes, at), c.character) << "row " << i;
    EXPECT_EQ(at, c.bytes.size()) << "row " << i;
    EXPECT_EQ(utf8::SingleCharacter(c.bytes), c.character) << "row " << i;
  }
}

TEST(Utf8, DecodingMovesFromCharacterToCharacter) {
  const std::array<std::uint8_t, 7> bytes{'A', 0xC3, 0xA9, 0xE2, 0x96, 0xA0, 'z'};
  std::size_t at = 0;
  EXPECT_EQ(utf8::Decode(bytes, at), U'A');
  EXPECT_EQ(utf8::Decode(bytes, at), char32_t{0xE9});
  EXPECT_EQ(utf8::Decode(bytes, at), char32_t{0x25A0});
  EXPECT_EQ(utf8::Decode(bytes, at), U'z');
  EXPECT_EQ(at, bytes.size());
  EXPECT_EQ(utf8::Decode(bytes, at), std::nullopt) << "past the end";
}

// Texts that hold no single well-formed character.
struct Malformed {
  std::string_view bytes;
  const char* why;
};
constexpr auto kMalformed = std::to_array<Malformed>({
    /* 0 */ {"", "empty"},
    /* 1 */ {"\x80", "a continuation byte cannot lead"},
    /* 2 */ {"\xBF\x80", "nor can the last one"},
    /* 3 */ {"\xF8\x88\x80\x80\x80", "no five-byte form"},
    /* 4 */ {"\xFF", "no lead byte FFh"},
    /* 5 */ {"\xC3", "cut off after the lead"},
    /* 6 */ {"\xE2\x96", "cut off after a continuation"},
    /* 7 */ {"\xC3\x41", "a wrong continuation byte"},
    /* 8 */ {"\xE2\xC3\xA9", "a lead where a continuation belongs"},
    /* 9 */ {"AB", "two characters"},
    /* 10 */ {"Dead", "a browser key name"},
});

TEST(Utf8, RefusesMalformedTextsAndStaysPut) {
  for (std::size_t i = 0; i < kMalformed.size(); ++i) {
    const Malformed& c = kMalformed[i];
    EXPECT_EQ(utf8::SingleCharacter(c.bytes), std::nullopt) << c.why;
    std::size_t at = 0;
    if (!utf8::Decode(c.bytes, at)) {
      EXPECT_EQ(at, 0u) << c.why;
    }
  }
}

}  // namespace

// Names a font holds are read strictly: every character in its shortest form, a real one.
TEST(Utf8, StrictDecodingTakesOnlyWellFormedTexts) {
  struct Case {
    std::string_view bytes;
    std::optional<std::u32string> characters;
  };
  const auto cases = std::to_array<Case>({
      {"", U""},
      {"Rune\xC3\xA9", U"Rune\u00E9"},
      {"\xF0\x9F\x98\x80", U"\U0001F600"},
      {"\xC0\x81", std::nullopt},          // overlong
      {"\xE0\x80\x80", std::nullopt},      // overlong
      {"\xED\xA0\x80", std::nullopt},      // a surrogate
      {"\xF4\x90\x80\x80", std::nullopt},  // past U+10FFFF
      {"ok\x80", std::nullopt},            // a stray continuation byte
      {"\xC3", std::nullopt},              // cut short
  });
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(utf8::DecodeStrict(cases[i].bytes), cases[i].characters) << "case " << i;
}
