/*
 * Tests the pure colour and cursor functions of cell_style. They cover VGA-to-ANSI numbering, the
 * colour depth chosen from terminfo and environment values, the nearest 256-colour indices,
 * attribute bytes turned into styles at each depth, cursor shapes, and where the size notice goes.
 * Most tests run a table of cases through one function and tag each failure with its case index,
 * colour or attribute, so the failing row can be found. No terminal is needed.
 */
#include "term/cell_style.h"

#include <gtest/gtest.h>

#include <array>

namespace terminal {
namespace {

// The expected numbers come from swapping bits 0 and 2 and keeping the bright bit 3. For example,
// VGA 1 (blue, 001) gives ANSI 4 (100), and VGA 12 (light red, 1100) gives 8 + 1 = 9.
TEST(CellStyle, VgaColoursBecomeTheirAnsiNumbers) {
  // Row i: the ANSI number of VGA colour i.
  constexpr std::array<int, 16> kExpected{{0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15}};
  for (int vga = 0; vga < 16; ++vga) EXPECT_EQ(AnsiColourOf(vga), kExpected[vga]) << vga;
}

TEST(CellStyle, ColourDepthFollowsTheTerminalAndTheUser) {
  struct Case {
    ColourSupport support;
    ColourDepth expected;
  };
  // {hasColours, colourCount, directFlag, COLORTERM, NO_COLOR}
  const Case kCases[] = {
      /*  0 */ {{false, 256, false, nullptr, nullptr}, ColourDepth::kNone},
      /*  1 */ {{true, 0, false, nullptr, nullptr}, ColourDepth::kNone},
      /*  2 */ {{true, 8, false, nullptr, nullptr}, ColourDepth::kEight},
      /*  3 */ {{true, 15, false, nullptr, nullptr}, ColourDepth::kEight},
      /*  4 */ {{true, 16, false, nullptr, nullptr}, ColourDepth::kSixteen},
      /*  5 */ {{true, 88, false, nullptr, nullptr}, ColourDepth::kSixteen},
      /*  6 */ {{true, 256, false, nullptr, nullptr}, ColourDepth::k256},
      /*  7 */ {{true, 256, true, nullptr, nullptr}, ColourDepth::kDirect},
      /*  8 */ {{true, 256, false, "truecolor", nullptr}, ColourDepth::kDirect},
      /*  9 */ {{true, 8, false, "24bit", nullptr}, ColourDepth::kDirect},
      /* 10 */ {{true, 256, false, "yes", nullptr}, ColourDepth::k256},
      /* 11 */ {{false, 0, false, "truecolor", nullptr}, ColourDepth::kNone},
      /* 12 */ {{true, 256, true, "truecolor", "1"}, ColourDepth::kNone},
      /* 13 */ {{true, 256, false, nullptr, ""}, ColourDepth::k256},
  };
  for (std::size_t i = 0; i < std::size(kCases); ++i)
    EXPECT_EQ(ColourDepthOf(kCases[i].support), kCases[i].expected) << "case " << i;
}

// Take light grey 0xAAAAAA as an example. The nearest cube colour is 0xAFAFAF, at index 145 and a
// distance of 75. Ramp step 16 is 8 + 160 = 0xA8 at index 248, at a distance of only 12, so the
// ramp wins.
TEST(CellStyle, VgaColoursInTheColourCubeAndGreyRamp) {
  // Row i: VGA colour i's exact value and its nearest of the 256-colour terminal's 16..255.
  constexpr std::array<std::pair<std::uint32_t, int>, 16> kExpected{{
      {0x000000, 16},
      {0x0000AA, 19},
      {0x00AA00, 34},
      {0x00AAAA, 37},
      {0xAA0000, 124},
      {0xAA00AA, 127},
      {0xAA5500, 130},
      {0xAAAAAA, 248},
      {0x555555, 240},
      {0x5555FF, 63},
      {0x55FF55, 83},
      {0x55FFFF, 87},
      {0xFF5555, 203},
      {0xFF55FF, 207},
      {0xFFFF55, 227},
      {0xFFFFFF, 231},
  }};
  for (int vga = 0; vga < 16; ++vga) {
    EXPECT_EQ(VgaRgb(vga), kExpected[vga].first) << vga;
    EXPECT_EQ(Nearest256Colour(VgaRgb(vga)), kExpected[vga].second) << vga;
  }
}

TEST(CellStyle, AttributesAtEachDepth) {
  struct Case {
    std::uint8_t attribute;
    ColourDepth depth;
    CellStyle expected;
  };
  // {foreground, background, bold, blink, reverse}
  constexpr auto kCases = std::to_array<Case>({
      /*  0 white on light grey */ {0x7F, ColourDepth::kSixteen, {0, 7, false, false, false}},
      /*  1 blue on black       */ {0x01, ColourDepth::kSixteen, {4, 0, false, false, false}},
      /*  2 yellow on red       */ {0x4E, ColourDepth::kSixteen, {11, 1, false, false, false}},
      /*  3 blinking cyan       */ {0x93, ColourDepth::kSixteen, {6, 4, false, true, false}},
      /*  4 white on grey, 8    */ {0x7F, ColourDepth::kEight, {0, 7, false, false, false}},
      /*  5 brown on cyan       */ {0x36, ColourDepth::kEight, {3, 6, false, false, false}},
      /*  6 blinking, 8 colours */ {0xCC, ColourDepth::kEight, {1, 1, true, true, false}},
      /*  7 bright as bold      */ {0x0F, ColourDepth::kEight, {7, 0, true, false, false}},
      /*  8 no colours, lit bg  */ {0x70, ColourDepth::kNone, {0, 0, false, false, true}},
      /*  9 no colours, bright  */ {0x0F, ColourDepth::kNone, {0, 0, true, false, false}},
      /* 10 white on light grey */ {0x7F, ColourDepth::k256, {231, 248, false, false, false}},
      /* 11 blinking light red  */ {0x9C, ColourDepth::k256, {203, 19, false, true, false}},
      /* 12 white on light grey */
      {0x7F, ColourDepth::kDirect, {0xFFFFFF, 0xAAAAAA, false, false, false}},
      /* 13 brown on blue       */
      {0x16, ColourDepth::kDirect, {0xAA5500, 0x0000AA, false, false, false}},
  });
  static_assert(kCases.size() == 14);
  for (const Case& c : kCases) EXPECT_EQ(StyleOf(c.attribute, c.depth), c.expected) << +c.attribute;
}

TEST(CellStyle, CursorShapeBecomesATerminalCursor) {
  auto cursor = [](int start, int end, bool visible) {
    return pc::DisplayCursor{0, 0, static_cast<std::uint8_t>(start), static_cast<std::uint8_t>(end),
                             visible};
  };
  // The start line is compared with 8, half the 16-line cell: start 7 gives a block and start 8 an
  // underline. The end line is never consulted.
  EXPECT_EQ(CursorStyleOf(cursor(13, 14, true)), CursorStyle::kUnderline);
  EXPECT_EQ(CursorStyleOf(cursor(8, 15, true)), CursorStyle::kUnderline);
  EXPECT_EQ(CursorStyleOf(cursor(0, 15, true)), CursorStyle::kBlock);
  EXPECT_EQ(CursorStyleOf(cursor(7, 15, true)), CursorStyle::kBlock);
  EXPECT_EQ(CursorStyleOf(cursor(0, 15, false)), CursorStyle::kHidden);
  EXPECT_NE(CursorStyleParameter(CursorStyle::kBlock),
            CursorStyleParameter(CursorStyle::kUnderline));
}

TEST(CellStyle, SizeNoticeIsCentredAndClipped) {
  const auto lines = SizeNotice(60, 20);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "Runeloom needs a terminal of at least 80 x 25.");
  EXPECT_EQ(lines[1].text, "This one is 60 x 20.");
  // With 20 rows and two lines, the first row is (20 - 2) / 2 = 9.
  EXPECT_EQ(lines[0].row, 9);
  EXPECT_EQ(lines[1].row, 10);
  EXPECT_EQ(lines[1].column, (60 - 20) / 2);

  // Here the first row is max(0, (1 - 2) / 2) = 0, since the division truncates toward zero. The
  // second line would fall on row 1, past the last row, so it stops there. The first text is cut
  // to 10 characters, which leaves a column of 0.
  const auto narrow = SizeNotice(10, 1);
  ASSERT_EQ(narrow.size(), 1u);
  EXPECT_EQ(narrow[0].text, "Runeloom n");
  EXPECT_EQ(narrow[0].column, 0);
  // Zero columns stops the loop before any line is made.
  EXPECT_TRUE(SizeNotice(0, 0).empty());
}

}  // namespace
}  // namespace terminal
