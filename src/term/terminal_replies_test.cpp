/*
 * Checks ParseTerminalReplies against the answers of several real terminals and against refused,
 * partial and malformed ones. Each test compares the resulting TerminalReplies field by field:
 * seen, sixel, kitty, cell size, display mode and palette.
 */
#include "term/terminal_replies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace terminal {
namespace {

TEST(TerminalReplies, ReadsTheAnswersOfRealTerminals) {
  struct Case {
    std::string name;
    std::string bytes;
    bool seen;
    bool sixel;
    bool kitty;
    std::optional<CellPixels> cell;
    std::optional<int> displayMode;
  };
  // Each case gives the bytes, then the expected seen flag, Sixel(), kitty flag, cell size and
  // display mode. CellPixels is {width, height}, so "6;20;10t" means 10 wide and 20 high.
  const std::vector<Case> cases = {
      {"xterm -ti vt340", "\x1b[?80;2$y\x1b[?63;1;2;4;6;9;15;16;22;28c", true, true, false, {}, 2},
      {"xterm -ti vt220", "\x1b[?80;2$y\x1b[?62;1;2;6;9;15;16;22;28c", true, false, false, {}, 2},
      {"kitty",
       "\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;c",
       true,
       false,
       true,
       CellPixels{10, 20},
       {}},
      {"foot", "\x1b[6;17;8t\x1b[?80;1$y\x1b[?62;4;22c", true, true, false, CellPixels{8, 17}, 1},
      {"a VT100", "\x1b[?1;2c", true, false, false, {}, {}},
      {"kitty refusing the query",
       "\x1b_Gi=31;EINVAL:bad data\x1b\\\x1b[?62;c",
       true,
       false,
       false,
       {},
       {}},
      {"another image's answer", "\x1b_Gi=7;OK\x1b\\\x1b[?62;c", true, false, false, {}, {}},
      {"keys typed around the answers", "ab\x1b[A\x1b[?63;4cq", true, true, false, {}, {}},
      {"Device Attributes not complete yet",
       "\x1b_Gi=31;OK\x1b\\\x1b[?63;4",
       false,
       false,
       true,
       {},
       {}},
      {"a kitty answer not complete yet", "\x1b_Gi=31;O", false, false, false, {}, {}},
      {"nothing", "", false, false, false, {}, {}},
      {"a zero cell size", "\x1b[6;0;0t", false, false, false, {}, {}},
      {"another mode's report", "\x1b[?1049;1$y", false, false, false, {}, {}},
  };
  for (const Case& c : cases) {
    // Each case is parsed on its own, from a fresh TerminalReplies, and its name tags any failure.
    const TerminalReplies replies = ParseTerminalReplies(c.bytes);
    EXPECT_EQ(replies.deviceAttributesSeen, c.seen) << c.name;
    EXPECT_EQ(replies.Sixel(), c.sixel) << c.name;
    EXPECT_EQ(replies.kittyGraphics, c.kitty) << c.name;
    EXPECT_EQ(replies.cell, c.cell) << c.name;
    EXPECT_EQ(replies.sixelDisplayMode, c.displayMode) << c.name;
  }
}

TEST(TerminalReplies, ReadsThePaletteColoursTold) {
  // Eight answers, of which four are valid. Two channels only, index 16, an "rgbi:" prefix and a
  // five-digit channel are each dropped, and their entries stay empty.
  const TerminalReplies replies = ParseTerminalReplies(
      "\x1b]4;0;rgb:0000/0000/0000\x1b\\\x1b]4;7;rgb:e5e5/e5e5/e5e5\x1b\\"
      "\x1b]4;9;rgb:ff/80/0\a\x1b]4;12;rgb:f/8/0\a\x1b]4;4;rgb:1234/5678\a"
      "\x1b]4;16;rgb:ff/ff/ff\a\x1b]4;3;rgbi:1/1/1\a\x1b]4;5;rgb:12345/0/0\a\x1b[?62c");
  TerminalPalette expected;
  expected[0] = 0x000000;
  expected[7] = 0xE5E5E5;
  // Two digits a channel are already 8 bits, so ff/80/0 gives FF8000, and the lone 0 scales to 00.
  expected[9] = 0xFF8000;
  expected[12] = 0xFF8800;  // one hexadecimal digit a channel: 8 of 15 is 88h of FFh
  EXPECT_EQ(replies.palette, expected);
  // The Device Attributes answer after the palette answers is still read, so every answer ending
  // in BEL or ST was stepped over in full.
  EXPECT_TRUE(replies.deviceAttributesSeen);
}

TEST(TerminalReplies, DeviceAttributesAreThoseAfterTheClass) {
  // The class 64 is left out and only the numbers after it are kept.
  EXPECT_EQ(ParseTerminalReplies("\x1b[?64;1;4c").deviceAttributes, (std::vector<int>{1, 4}));
  // 4 as the class is no attribute.
  EXPECT_FALSE(ParseTerminalReplies("\x1b[?4;1c").Sixel());
}

}  // namespace
}  // namespace terminal
