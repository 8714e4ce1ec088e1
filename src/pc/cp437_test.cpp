#include "pc/cp437.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <utility>

namespace pc {
namespace {

// Code 00h shows as U+0020, which maps to 20h, so it is the only code that does not come back as
// itself.
TEST(Cp437Test, EveryCodeRoundTripsExceptTheBlankThatSharesSpace) {
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    const std::optional<std::uint8_t> back = UnicodeToCp437(Cp437ToUnicode(c));
    ASSERT_TRUE(back.has_value()) << "code " << code;
    EXPECT_EQ(*back, code == 0 ? 0x20 : code) << "code " << code;
  }
}

TEST(Cp437Test, CodesHaveDistinctCharactersApartFromTheBlank) {
  std::set<char32_t> seen;
  // Starts at 1, since 00h and 20h share U+0020; insert returns false on a repeated character.
  for (int code = 1; code < 256; ++code) {
    EXPECT_TRUE(seen.insert(Cp437ToUnicode(static_cast<std::uint8_t>(code))).second)
        << "code " << code;
  }
}

struct Spot {
  std::uint8_t code;
  char32_t unicode;
  char ascii;
};

TEST(Cp437Test, KnownGlyphs) {
  constexpr Spot kSpots[] = {
      {0x00, U' ', ' '},      {0x01, U'\u263A', 'o'}, {0x02, U'\u263B', 'o'},
      {0x03, U'\u2665', '*'}, {0x1A, U'\u2192', '>'}, {0x41, U'A', 'A'},
      {0x7E, U'~', '~'},      {0x7F, U'\u2302', '^'}, {0x80, U'\u00C7', 'C'},
      {0x82, U'\u00E9', 'e'}, {0x9C, U'\u00A3', 'L'}, {0xA4, U'\u00F1', 'n'},
      {0xAB, U'\u00BD', '?'}, {0xB0, U'\u2591', '#'}, {0xB3, U'\u2502', '|'},
      {0xBA, U'\u2551', '|'}, {0xBB, U'\u2557', '+'}, {0xBC, U'\u255D', '+'},
      {0xC4, U'\u2500', '-'}, {0xC8, U'\u255A', '+'}, {0xC9, U'\u2554', '+'},
      {0xCA, U'\u2569', '+'}, {0xCB, U'\u2566', '+'}, {0xCD, U'\u2550', '-'},
      {0xDB, U'\u2588', '#'}, {0xE1, U'\u00DF', 'B'}, {0xE6, U'\u00B5', 'u'},
      {0xF9, U'\u2219', '.'}, {0xFA, U'\u00B7', '.'}, {0xFE, U'\u25A0', '#'},
      {0xFF, U'\u00A0', ' '},
  };
  for (const Spot& spot : kSpots) {
    SCOPED_TRACE(testing::Message() << "code " << int{spot.code});
    EXPECT_EQ(Cp437ToUnicode(spot.code), spot.unicode);
    EXPECT_EQ(Cp437ToAscii(spot.code), spot.ascii);
    // Also checks that the table is indexed by code.
    EXPECT_EQ(kCp437[spot.code].code, spot.code);
  }
}

TEST(Cp437Test, AsciiStandInsArePrintableAscii) {
  for (int code = 0; code < 256; ++code) {
    const char a = Cp437ToAscii(static_cast<std::uint8_t>(code));
    EXPECT_GE(a, 0x20) << "code " << code;
    EXPECT_LE(a, 0x7E) << "code " << code;
  }
}

TEST(Cp437Test, TypedCharactersWithoutAGlyphOrControlsGiveNothing) {
  // Besides C0 and C1 controls: a surrogate, the replacement character, the top code point and one
  // past the Unicode range.
  constexpr char32_t kNoCode[] = {
      0x00,   0x09,   0x0A,   0x1B,   0x1F,   0x7F,    0x80,     0x9F,  // controls
      0x00C0, 0x20AC, 0x4E2D, 0xD800, 0xFFFD, 0x1F600, 0x10FFFF, 0x110000,
  };
  for (char32_t c : kNoCode) {
    EXPECT_FALSE(UnicodeToCp437(c).has_value()) << "U+" << std::hex << std::uint32_t{c};
  }
}

TEST(Cp437Test, TypedLookAlikesGiveTheGlyphThatShowsThem) {
  // U+0020 must give 20h, never 00h; the look-alikes map onto the glyphs that show them, alongside
  // characters that are glyphs' own mappings.
  constexpr std::pair<char32_t, std::uint8_t> kCases[] = {
      {U' ', 0x20},      {U'\u03B2', 0xE1}, {U'\u03BC', 0xE6}, {U'\u2126', 0xEA},
      {U'\u2211', 0xE4}, {U'\u00A0', 0xFF}, {U'\u263A', 0x01}, {U'\u2302', 0x7F},
  };
  for (const auto& [c, code] : kCases) {
    EXPECT_EQ(UnicodeToCp437(c), std::optional<std::uint8_t>(code))
        << "U+" << std::hex << std::uint32_t{c};
  }
}

}  // namespace
}  // namespace pc
