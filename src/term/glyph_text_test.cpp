#include "term/glyph_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <vector>

namespace terminal {
namespace {

Glyph StandardGlyph(std::uint8_t code) {
  Glyph glyph{};
  const auto rows = pc::StandardFont().Glyph(code);
  std::copy(rows.begin(), rows.end(), glyph.begin());
  return glyph;
}

GlyphTable StandardTable() {
  GlyphTable table{};
  for (int code = 0; code < 256; ++code)
    table[code] = StandardGlyph(static_cast<std::uint8_t>(code));
  return table;
}

TEST(GlyphMatch, UnchangedGlyphsShowThemselves) {
  const ShownCodes shown = MatchGlyphs(StandardTable(), pc::StandardFont());
  for (int code = 0; code < 256; ++code) EXPECT_EQ(shown[code], code);
}

TEST(GlyphMatch, AChangedGlyphShowsTheNearestStandardCharacter) {
  GlyphTable table = StandardTable();
  table[0] = StandardGlyph('A');  // an "A" drawn in the scratch slot
  table['B'] = StandardGlyph('e');
  Glyph nearlyH = StandardGlyph('H');
  nearlyH[2] ^= 0x01;  // one pixel off: still nearest to "H" unless another is as close
  table[0xFE] = nearlyH;
  const ShownCodes shown = MatchGlyphs(table, pc::StandardFont());
  EXPECT_EQ(shown[0], 'A');
  EXPECT_EQ(shown['B'], 'e');
  EXPECT_EQ(GlyphDistance(nearlyH, pc::StandardFont().Glyph(shown[0xFE])), 1);
  EXPECT_EQ(shown['C'], 'C');
}

TEST(GlyphMatch, BlankShowsASpaceAndTiesGoToTheLowestCode) {
  // A standard font of solid blocks but for two codes whose top rows are half filled, one on
  // the left and one on the right: a glyph with only its top row full is 4 pixels from both.
  pc::FontBitmap standard;
  standard.rows.fill(0xFF);
  constexpr std::uint8_t kLeftHalf = 9, kRightHalf = 5, kTested = 20, kBlanked = 30;
  auto clear = [&standard](std::uint8_t code, std::uint8_t topRow) {
    std::fill_n(standard.rows.begin() + code * 16, 16, 0);
    standard.rows[code * 16] = topRow;
  };
  clear(kLeftHalf, 0xF0);
  clear(kRightHalf, 0x0F);
  GlyphTable table{};
  for (int code = 0; code < 256; ++code)
    std::copy_n(standard.rows.begin() + code * 16, 16, table[code].begin());
  table[kTested] = Glyph{0xFF};
  table[kBlanked] = Glyph{};
  const ShownCodes shown = MatchGlyphs(table, standard);
  EXPECT_EQ(shown[kTested], kRightHalf);
  EXPECT_EQ(shown[kBlanked], ' ');
  EXPECT_EQ(shown[kLeftHalf], kLeftHalf);
}

TEST(GlyphText, ShownCharactersInUnicodeAndAscii) {
  struct Case {
    std::uint8_t code;
    char32_t unicode;
    char32_t ascii;
  };
  const std::vector<Case> cases = {
      {0x00, U' ', U' '},      {0x41, U'A', U'A'},      {0xFE, U'\u25A0', U'#'},
      {0xC4, U'\u2500', U'-'}, {0xB3, U'\u2502', U'|'}, {0xDA, U'\u250C', U'+'},
      {0x82, U'\u00E9', U'e'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShownCharacter(c.code, true), c.unicode) << +c.code;
    EXPECT_EQ(ShownCharacter(c.code, false), c.ascii) << +c.code;
  }
  for (int code = 0; code < 256; ++code) {
    const char32_t ascii = ShownCharacter(static_cast<std::uint8_t>(code), false);
    EXPECT_TRUE(ascii >= 0x20 && ascii < 0x7F) << code;
  }
}

// Every character must take exactly one terminal cell, or the screen would shift.
TEST(GlyphText, EveryUnicodeCharacterIsOneCellWide) {
  const std::string previous = std::setlocale(LC_CTYPE, nullptr);
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
  for (int code = 0; code < 256; ++code) {
    const char32_t c = ShownCharacter(static_cast<std::uint8_t>(code), true);
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(c)), 1) << code;
  }
  std::setlocale(LC_CTYPE, previous.c_str());
}

TEST(GlyphText, Utf8AndTrimmedRows) {
  const std::vector<std::uint8_t> row = {0xFE, 'a', 0x00, 'b', ' ', 0x00, ' '};
  EXPECT_EQ(RowText(row, true),
            "\xE2\x96\xA0"
            "a b");
  EXPECT_EQ(RowText(row, false), "#a b");
  EXPECT_EQ(RowText(std::vector<std::uint8_t>(80, ' '), true), "");
}

}  // namespace
}  // namespace terminal
