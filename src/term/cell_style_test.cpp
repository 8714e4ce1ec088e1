#include "term/cell_style.h"

#include <gtest/gtest.h>

#include <array>

namespace terminal {
namespace {

TEST(CellStyle, VgaColoursBecomeTheirAnsiNumbers) {
  // Row i: the ANSI number of VGA colour i.
  constexpr std::array<int, 16> kExpected{{0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15}};
  for (int vga = 0; vga < 16; ++vga) EXPECT_EQ(AnsiColourOf(vga), kExpected[vga]) << vga;
}

TEST(CellStyle, ColourDepthFollowsTheTerminal) {
  EXPECT_EQ(ColourDepthOf(false, 256), ColourDepth::kNone);
  EXPECT_EQ(ColourDepthOf(true, 0), ColourDepth::kNone);
  EXPECT_EQ(ColourDepthOf(true, 8), ColourDepth::kEight);
  EXPECT_EQ(ColourDepthOf(true, 15), ColourDepth::kEight);
  EXPECT_EQ(ColourDepthOf(true, 16), ColourDepth::kSixteen);
  EXPECT_EQ(ColourDepthOf(true, 256), ColourDepth::kSixteen);
}

TEST(CellStyle, AttributesAtEachDepth) {
  struct Case {
    std::uint8_t attribute;
    ColourDepth depth;
    CellStyle expected;
  };
  // {foreground, background, bold, blink, reverse}
  constexpr auto kCases = std::to_array<Case>({
      /* 0 white on light grey */ {0x7F, ColourDepth::kSixteen, {15, 7, false, false, false}},
      /* 1 blue on black       */ {0x01, ColourDepth::kSixteen, {4, 0, false, false, false}},
      /* 2 yellow on red       */ {0x4E, ColourDepth::kSixteen, {11, 1, false, false, false}},
      /* 3 blinking cyan       */ {0x93, ColourDepth::kSixteen, {6, 4, false, true, false}},
      /* 4 bright as bold      */ {0x7F, ColourDepth::kEight, {7, 7, true, false, false}},
      /* 5 brown on cyan       */ {0x36, ColourDepth::kEight, {3, 6, false, false, false}},
      /* 6 blinking, 8 colours */ {0xCC, ColourDepth::kEight, {1, 1, true, true, false}},
      /* 7 no colours, lit bg  */ {0x70, ColourDepth::kNone, {0, 0, false, false, true}},
      /* 8 no colours, bright  */ {0x0F, ColourDepth::kNone, {0, 0, true, false, false}},
  });
  static_assert(kCases.size() == 9);
  for (const Case& c : kCases) EXPECT_EQ(StyleOf(c.attribute, c.depth), c.expected) << +c.attribute;
}

TEST(CellStyle, CursorShapeBecomesATerminalCursor) {
  auto cursor = [](int start, int end, bool visible) {
    return pc::DisplayCursor{0, 0, static_cast<std::uint8_t>(start), static_cast<std::uint8_t>(end),
                             visible};
  };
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
  EXPECT_EQ(lines[0].row, 9);
  EXPECT_EQ(lines[1].row, 10);
  EXPECT_EQ(lines[1].column, (60 - 20) / 2);

  const auto narrow = SizeNotice(10, 1);
  ASSERT_EQ(narrow.size(), 1u);
  EXPECT_EQ(narrow[0].text, "Runeloom n");
  EXPECT_EQ(narrow[0].column, 0);
  EXPECT_TRUE(SizeNotice(0, 0).empty());
}

}  // namespace
}  // namespace terminal
