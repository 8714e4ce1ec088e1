#include "term/glyph_images.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace terminal {
namespace {

constexpr pc::Glyph kGlyph{0x81, 0x42, 0x24, 0x18, 0xFF, 0x00, 0x01, 0x80,
                           0x3C, 0x66, 0xC3, 0x81, 0x0F, 0xF0, 0x55, 0xAA};

// Dot d (0..8, the ninth from the code) of line l, as the adapter draws it.
bool Dot(const pc::Glyph& glyph, std::uint8_t code, int line, int dot) {
  if (dot < 8) return (glyph[static_cast<std::size_t>(line)] >> (7 - dot)) & 1;
  return code >= 0xC0 && code <= 0xDF && (glyph[static_cast<std::size_t>(line)] & 1);
}

TEST(GlyphPicture, FillsTheCellWithTheAdaptersDots) {
  struct Case {
    CellPixels cell;
    std::uint8_t code;
  };
  const std::vector<Case> cases = {
      {{9, 16}, 0},     {{18, 32}, 0},    {{8, 16}, 0}, {{10, 20}, 0},
      {{6, 13}, 0},     {{16, 32}, 0xC4},  // a line-graphics code repeats the eighth dot
      {{27, 48}, 0x41},
  };
  for (const Case& c : cases) {
    const TwoColourPicture picture = GlyphPicture(kGlyph, c.code, {1, 2}, c.cell, 3, 2);
    ASSERT_EQ(picture.width, c.cell.width * 3);
    ASSERT_EQ(picture.height, c.cell.height * 2);
    int wrong = 0;
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) {
        const int cx = x % c.cell.width, cy = y % c.cell.height;
        wrong += picture.Lit(x, y) !=
                 Dot(kGlyph, c.code, cy * 16 / c.cell.height, cx * 9 / c.cell.width);
      }
    EXPECT_EQ(wrong, 0) << c.cell.width << " x " << c.cell.height;
  }
  // Where the cell is a multiple of the dots, every dot is the same whole block of pixels.
  const TwoColourPicture doubled = GlyphPicture(kGlyph, 0, {1, 2}, {18, 32});
  for (int y = 0; y < 32; y += 2)
    for (int x = 0; x < 18; x += 2)
      EXPECT_TRUE(doubled.Lit(x, y) == doubled.Lit(x + 1, y) &&
                  doubled.Lit(x, y) == doubled.Lit(x, y + 1));
}

TEST(GlyphPicture, ColoursAsTheTextIsDrawn) {
  struct Case {
    std::uint8_t attribute;
    ColourDepth depth;
    std::uint32_t foreground, background;
  };
  const std::vector<Case> cases = {
      {0x70, ColourDepth::kDirect, 0x000000, 0xAAAAAA},
      {0x07, ColourDepth::kDirect, 0xAAAAAA, 0x000000},
      {0x70, ColourDepth::k256, 0x000000, 0xA8A8A8},  // grey 248, as the text's background
      {0x1E, ColourDepth::k256, 0xFFFF5F, 0x0000AF},
      {0x1E, ColourDepth::kSixteen, 0xFFFF55, 0x0000AA},
      {0xF4, ColourDepth::kDirect, 0xAA0000, 0xAAAAAA},  // blinking: the foreground steady
  };
  for (const Case& c : cases) {
    const PictureColours colours = ColoursOf(c.attribute, c.depth);
    EXPECT_EQ(colours.foreground, c.foreground) << int(c.attribute);
    EXPECT_EQ(colours.background, c.background) << int(c.attribute);
  }
  // In the terminal's named colours, as it told them (xterm's grey is E5E5E5); bold for bright
  // at 8 colours; those not told as the adapter's.
  TerminalPalette palette;
  palette[0] = 0x000000;
  palette[7] = 0xE5E5E5;
  palette[12] = 0xFF0000;  // ANSI bright blue
  const std::vector<Case> named = {
      {0x70, ColourDepth::kSixteen, 0x000000, 0xE5E5E5},
      {0x07, ColourDepth::kEight, 0xE5E5E5, 0x000000},
      {0x09, ColourDepth::kSixteen, 0xFF0000, 0x000000},
      {0x09, ColourDepth::kEight, 0xFF0000, 0x000000},
      {0x02, ColourDepth::kSixteen, 0x00AA00, 0x000000},
  };
  for (const Case& c : named) {
    const PictureColours colours = ColoursOf(c.attribute, c.depth, palette);
    EXPECT_EQ(colours.foreground, c.foreground) << int(c.attribute);
    EXPECT_EQ(colours.background, c.background) << int(c.attribute);
  }
}

// The editor's screen in short: spaces in 07h, and character 0 where the preview is (0-based:
// one cell on row 3 of each group, blocks of 5 x 3 on rows 5..7), the left group in 70h.
pc::DisplayScreen PreviewScreen() {
  pc::DisplayScreen screen;
  screen.fill({0x20, 0x07});
  const auto put = [&](int column, int row, std::uint8_t attribute) {
    screen[static_cast<std::size_t>(row * 80 + column)] = {0, attribute};
  };
  put(40, 3, 0x70);
  put(47, 3, 0x07);
  for (int row = 5; row <= 7; ++row)
    for (int column = 0; column < 5; ++column) {
      put(38 + column, row, 0x70);
      put(45 + column, row, 0x07);
    }
  // Frames either side of the preview, as on the editor's screen.
  for (int row = 0; row < 25; ++row)
    for (const int column : {0, 17, 32, 35, 52, 55, 79})
      screen[static_cast<std::size_t>(row * 80 + column)] = {0xBA, 0x07};
  return screen;
}

int Count(const std::string& bytes, const std::string& part) {
  int count = 0;
  for (std::size_t at = 0; (at = bytes.find(part, at)) != std::string::npos; at += part.size())
    ++count;
  return count;
}

// The cursor addresses (1-based "row;column") that come right before the given command.
std::vector<std::string> PlacesOf(const std::string& bytes, const std::string& command) {
  std::vector<std::string> places;
  for (std::size_t at = 0; (at = bytes.find(command, at)) != std::string::npos;
       at += command.size()) {
    if (at == 0 || bytes[at - 1] != 'H') continue;
    const std::size_t start = bytes.rfind("\x1b[", at - 1) + 2;
    const std::string address = bytes.substr(start, at - 1 - start);
    if (address.find_first_not_of("0123456789;") == std::string::npos) places.push_back(address);
  }
  return places;
}

struct Fixture {
  pc::DisplayScreen screen = PreviewScreen();
  pc::Glyph glyph = kGlyph;
  TextFrame Frame(ScreenCellSet rewritten = {}, bool cleared = false, int terminalRows = 25) {
    return {.screen = screen,
            .glyph = glyph,
            .originColumn = 0,
            .originRow = 0,
            .terminalRows = terminalRows,
            .cell = {10, 20},
            .rewritten = rewritten,
            .cleared = cleared};
  }
};

ScreenCellSet Cells(std::initializer_list<std::pair<int, int>> cells) {
  ScreenCellSet set;
  for (const auto& [column, row] : cells) set.set(static_cast<std::size_t>(row * 80 + column));
  return set;
}

TEST(GlyphImagesSixel, DrawsEachRunOnceAndAgainOnlyWhatWasWrittenOver) {
  Fixture f;
  GlyphImages images(GraphicsProtocol::kSixel, ColourDepth::kDirect);
  std::string bytes = images.Update(f.Frame({}, true));
  EXPECT_TRUE(bytes.starts_with("\x1b"
                                "7") &&
              bytes.ends_with("\x1b"
                              "8"));
  // The single cells, and each 5 x 3 block as one image.
  EXPECT_EQ(PlacesOf(bytes, "\x1bP"), (std::vector<std::string>{"4;41", "4;48", "6;39", "6;46"}));
  EXPECT_NE(bytes.find("\"1;1;50;60"), std::string::npos);
  EXPECT_EQ(images.Update(f.Frame()), "") << "nothing changed";
  // The values panel and the grid repainted on the preview's rows, the log line below.
  EXPECT_EQ(images.Update(f.Frame(Cells({{20, 5}, {21, 5}, {3, 6}, {30, 7}, {60, 20}}))), "");
  // Text sent over one preview cell: its row's run again.
  bytes = images.Update(f.Frame(Cells({{46, 6}})));
  EXPECT_EQ(PlacesOf(bytes, "\x1bP"), (std::vector<std::string>{"7;46"}));
  EXPECT_NE(bytes.find("\"1;1;50;20"), std::string::npos);
  // A change either side of a run: ncurses may have written the cells between.
  bytes = images.Update(f.Frame(Cells({{36, 3}, {44, 3}})));
  EXPECT_EQ(PlacesOf(bytes, "\x1bP"), (std::vector<std::string>{"4;41"}));
  // The glyph changed: everything again.
  f.glyph[0] ^= 0x80;
  EXPECT_EQ(PlacesOf(images.Update(f.Frame()), "\x1bP").size(), 4u);
  EXPECT_EQ(PlacesOf(images.Update(f.Frame({}, true)), "\x1bP").size(), 4u) << "cleared";
}

TEST(GlyphImagesSixel, NeverOnTheLastRowAndErasedOnRemoval) {
  Fixture f;
  GlyphImages images(GraphicsProtocol::kSixel, ColourDepth::kDirect);
  // A terminal of 7 rows: the block's last row is its last, and stays text.
  EXPECT_EQ(PlacesOf(images.Update(f.Frame({}, true, 7)), "\x1bP"),
            (std::vector<std::string>{"4;41", "4;48", "6;39", "6;46"}));
  images.Update(f.Frame({}, true, 9));
  const std::string removal = images.Remove();
  EXPECT_EQ(PlacesOf(removal, "\x1b[5X"),
            (std::vector<std::string>{"6;39", "6;46", "7;39", "7;46", "8;39", "8;46"}));
  EXPECT_EQ(PlacesOf(removal, "\x1b[1X"), (std::vector<std::string>{"4;41", "4;48"}));
  EXPECT_EQ(images.Remove(), "");
  EXPECT_EQ(PlacesOf(images.Update(f.Frame()), "\x1bP").size(), 4u) << "drawn again";
  EXPECT_EQ(GlyphImages(GraphicsProtocol::kText, ColourDepth::kDirect).Update(f.Frame({}, true)),
            "");
}

TEST(GlyphImagesKitty, SendsEachPictureOnceAndPlacesItInEveryCell) {
  Fixture f;
  GlyphImages images(GraphicsProtocol::kKitty, ColourDepth::kDirect);
  const auto transmissions = [](const std::string& bytes) { return Count(bytes, "a=t,"); };
  std::string bytes = images.Update(f.Frame({}, true));
  EXPECT_EQ(transmissions(bytes), 2) << "one picture for each pair of colours";
  const std::vector<std::string> left = PlacesOf(bytes, "\x1b_Ga=p,q=2,i=113,");
  const std::vector<std::string> right = PlacesOf(bytes, "\x1b_Ga=p,q=2,i=8,");
  EXPECT_EQ(left.size(), 16u);
  EXPECT_EQ(right.size(), 16u);
  EXPECT_EQ(left.front(), "4;41");
  EXPECT_EQ(right.back(), "8;50");
  EXPECT_EQ(images.Update(f.Frame()), "");
  EXPECT_EQ(images.Update(f.Frame(Cells({{46, 6}, {20, 6}}))), "")
      << "kitty's pictures stay over text";
  f.glyph[3] = 0;
  bytes = images.Update(f.Frame());
  EXPECT_EQ(transmissions(bytes), 2);
  EXPECT_EQ(Count(bytes, "a=p,"), 32);
  // A preview cell written with another character: its placement goes.
  f.screen[6 * 80 + 46] = {'A', 0x07};
  bytes = images.Update(f.Frame());
  EXPECT_EQ(bytes,
            "\x1b"
            "7\x1b_Ga=d,q=2,d=i,i=8,p=527\x1b\\\x1b"
            "8");
  f.screen[6 * 80 + 46] = {0, 0x07};
  EXPECT_EQ(PlacesOf(images.Update(f.Frame()), "\x1b_Ga=p,q=2,i=8,p=527,"),
            (std::vector<std::string>{"7;47"}));
  bytes = images.Remove();
  EXPECT_EQ(Count(bytes, "d=I,i=8\x1b"), 1);
  EXPECT_EQ(Count(bytes, "d=I,i=113\x1b"), 1);
  EXPECT_EQ(images.Remove(), "");
}

TEST(GlyphImages, TextMayBeWrittenOverBetweenChangesOrBeforeABlankEnd) {
  pc::DisplayScreen screen = PreviewScreen();
  struct Case {
    ScreenCellSet rewritten;
    bool expected;
  };
  // The run is row 6, columns 38..42.
  const std::vector<Case> cases = {
      {Cells({}), false},
      {Cells({{20, 6}}), false},
      {Cells({{60, 6}}), false},
      {Cells({{20, 6}, {60, 6}}), true},
      {Cells({{20, 5}, {60, 7}}), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MayBeWrittenOver(screen, c.rewritten, 6, 38, 42), c.expected);
  // Blanks to the end of the line: a change before may clear to the end.
  for (int column = 43; column < 80; ++column)
    screen[static_cast<std::size_t>(6 * 80 + column)] = {0x20, 0x07};
  EXPECT_TRUE(MayBeWrittenOver(screen, Cells({{20, 6}}), 6, 38, 42));
  EXPECT_FALSE(MayBeWrittenOver(screen, Cells({{60, 6}}), 6, 38, 42));
}

}  // namespace
}  // namespace terminal
