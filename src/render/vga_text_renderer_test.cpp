/*
 * Checks the renderer pixel by pixel against expectations worked out independently of it.
 * ExpectedCell builds a cell from a glyph bit by bit. RendererTest writes cells straight into
 * colour text memory, renders the whole screen into pixels_ and reads cells or single pixels back.
 * The BlinkClockTest cases check the timing functions on their own, without a machine.
 */
#include "render/vga_text_renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "console/console.h"
#include "pc/bios_video.h"
#include "pc/font_file.h"
#include "pc/machine.h"

namespace render {
namespace {

using Glyph = pc::Glyph;
using std::chrono::microseconds;

// These are the ARGB palette entries for colours 0, 1, 7 and 14.
constexpr Argb kBlack = 0xFF000000;
constexpr Argb kBlue = 0xFF0000AA;
constexpr Argb kLightGrey = 0xFFAAAAAA;
constexpr Argb kYellow = 0xFFFFFF55;
// kSolid sets every dot, so a cell shows only its foreground.
constexpr Glyph kSolid = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                          0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
// An arrow-like shape with dots in column 8, so the ninth column rule shows.
constexpr Glyph kShape = {0x00, 0x81, 0x42, 0x24, 0x18, 0xFF, 0x18, 0x24,
                          0x42, 0x81, 0x01, 0x03, 0x07, 0x0F, 0x1F, 0x00};

// 9 x 16 pixels of one cell, row by row.
using CellPicture = std::array<std::array<Argb, kCellWidth>, kCellHeight>;

// What the adapter shows for one cell, worked out dot by dot from the glyph.
CellPicture ExpectedCell(const Glyph& glyph, Argb foreground, Argb background, bool ninthRepeats) {
  CellPicture picture{};
  for (int line = 0; line < kCellHeight; ++line) {
    for (int dot = 0; dot < 8; ++dot)
      picture[line][dot] = (glyph[line] >> (7 - dot)) & 1 ? foreground : background;
    // The ninth dot copies glyph bit 0 only when the code repeats it.
    picture[line][8] = ninthRepeats && (glyph[line] & 1) ? foreground : background;
  }
  return picture;
}

class RendererTest : public ::testing::Test {
 protected:
  // The power-on cursor (an underline at the top left) is hidden unless a test shows it.
  void SetUp() override {
    pc::ResetMachine();
    // A start line of 0x20 sets the cursor's disabled bit.
    pc::BiosSetCursorType(0x20, 0x00);
  }

  static void PutCell(int column, int row, std::uint8_t character, std::uint8_t attribute) {
    const auto offset = static_cast<std::uint16_t>((row * pc::kDisplayColumns + column) * 2);
    pc::WriteMemoryWord(pc::kColourTextSegment, offset,
                        static_cast<std::uint16_t>((attribute << 8) | character));
  }

  // Rewrites the glyph for one code in font memory.
  static void SetGlyph(std::uint8_t code, Glyph glyph) { TransferGlyph(code, glyph, 0); }

  // Default phases show both the characters and the cursor.
  FrameFacts Render(BlinkPhases phases = {}) {
    return RenderTextScreen(phases, std::span<Argb, kScreenPixels>(pixels_.data(), kScreenPixels));
  }

  // Pixels are stored row by row, 720 per row.
  Argb Pixel(int x, int y) const { return pixels_[y * kScreenWidth + x]; }

  CellPicture Cell(int column, int row) const {
    CellPicture picture{};
    for (int line = 0; line < kCellHeight; ++line)
      for (int dot = 0; dot < kCellWidth; ++dot)
        picture[line][dot] = Pixel(column * kCellWidth + dot, row * kCellHeight + line);
    return picture;
  }

  std::vector<Argb> pixels_ = std::vector<Argb>(kScreenPixels);
};

TEST_F(RendererTest, CellsShowTheirGlyphFromTheFontPlane) {
  // Attribute 0x1E is foreground 14 (yellow) on background 1 (blue).
  PutCell(0, 0, 'A', 0x1E);    // yellow on blue, top left
  PutCell(79, 24, 'A', 0x07);  // bottom right
  Render();
  const auto& standard = pc::StandardFont().Glyph('A');
  Glyph a{};
  // The standard glyph is copied into a Glyph for ExpectedCell.
  std::copy(standard.begin(), standard.end(), a.begin());
  EXPECT_EQ(Cell(0, 0), ExpectedCell(a, kYellow, kBlue, false));
  EXPECT_EQ(Cell(79, 24), ExpectedCell(a, kLightGrey, kBlack, false));

  SetGlyph('A', kShape);  // a glyph rewritten in font memory shows at the next frame
  Render();
  EXPECT_EQ(Cell(0, 0), ExpectedCell(kShape, kYellow, kBlue, false));
}

TEST_F(RendererTest, NinthColumnRepeatsTheEighthOnlyForLineGraphicsCodes) {
  struct Case {
    std::uint8_t code;
    bool repeats;
  };
  // The cases test both edges of the line-graphics range: 0xBF just below it, 0xC0 and 0xDF at its
  // ends, 0xE0 just past it, plus 0xC4 inside it and an ordinary letter.
  const Case cases[] = {{0xBF, false}, {0xC0, true},  {0xC4, true},
                        {0xDF, true},  {0xE0, false}, {0x41, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // kShape has dots in column 8 on several lines, so a repeated or background ninth dot gives
    // different pixels.
    SetGlyph(c.code, kShape);
    PutCell(10, 10, c.code, 0x07);
    Render();
    EXPECT_EQ(Cell(10, 10), ExpectedCell(kShape, kLightGrey, kBlack, c.repeats));
  }
}

TEST_F(RendererTest, HorizontalBoxLinesJoinAcrossCells) {
  for (int column = 20; column < 23; ++column) PutCell(column, 5, 0xC4, 0x07);  // ─ ─ ─
  Render();
  const auto& line = pc::StandardFont().Glyph(0xC4);
  // This finds the first scan line of the glyph with all eight dots set.
  const int lineRow = static_cast<int>(std::find(line.begin(), line.end(), 0xFF) - line.begin());
  ASSERT_LT(lineRow, kCellHeight) << "the standard ─ has a full scan line";
  // Pixels 180..206 span three whole cells, so a background-coloured ninth dot between cells would
  // break the line.
  for (int x = 20 * kCellWidth; x < 23 * kCellWidth; ++x)
    EXPECT_EQ(Pixel(x, 5 * kCellHeight + lineRow), kLightGrey) << "x " << x;
}

TEST_F(RendererTest, TheSixteenColoursAreTheVgaTextPalette) {
  constexpr std::array<Argb, 16> kExpected = {0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA,
                                              0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,
                                              0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF,
                                              0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF};
  SetGlyph(0xDB, kSolid);
  for (int colour = 0; colour < 16; ++colour) PutCell(colour, 0, 0xDB, colour);     // foregrounds
  // Only backgrounds 0..7 exist, because attribute bit 7 is blink. The space cells show their
  // background at the sampled pixel.
  for (int colour = 0; colour < 8; ++colour) PutCell(colour, 1, ' ', colour << 4);  // backgrounds
  Render();
  for (int colour = 0; colour < 16; ++colour)
    EXPECT_EQ(Pixel(colour * kCellWidth + 4, 8), kExpected[colour]) << "foreground " << colour;
  for (int colour = 0; colour < 8; ++colour)
    EXPECT_EQ(Pixel(colour * kCellWidth + 4, kCellHeight + 8), kExpected[colour])
        << "background " << colour;
}

// Drawn with another palette (here each colour's own number), every pixel, the cursor's and a
// blinking cell's in its off phase too, is the other palette's entry for the same colour.
TEST_F(RendererTest, FramesAreDrawnInThePalettesPixelFormat) {
  SetGlyph(0xC4, kShape);
  PutCell(0, 0, 'A', 0x1E);
  // This cell is in the line-graphics range, so the repeated ninth dot is drawn through the other
  // palette too.
  PutCell(1, 0, 0xC4, 0x4A);
  // Attribute 0xF2 is blinking foreground 2 on background 7.
  PutCell(2, 0, 'B', 0xF2);  // blinking
  pc::BiosSetCursorPosition(0, 0);
  pc::BiosSetCursorType(0x0D, 0x0E);
  PixelPalette numbers{};
  // Each colour maps to its own number, so every pixel of this pass names the colour chosen for
  // it.
  for (std::size_t colour = 0; colour < numbers.size(); ++colour) numbers[colour] = colour;
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "characters and cursor shown" : "hidden phase");
    const BlinkPhases phases{.charactersShown = shown, .cursorShown = true};
    Render(phases);
    const std::vector<Argb> argb = pixels_;
    RenderTextScreen(phases, std::span<Argb, kScreenPixels>(pixels_.data(), kScreenPixels),
                     numbers);
    for (std::size_t at = 0; at < argb.size(); ++at) {
      // Every pixel must be a colour number, and the ARGB pass must have drawn that colour's ARGB
      // entry at the same place.
      ASSERT_LT(pixels_[at], numbers.size()) << "pixel " << at;
      ASSERT_EQ(argb[at], kArgbPalette[pixels_[at]]) << "pixel " << at;
    }
  }
}

TEST_F(RendererTest, BlinkBitHidesTheForegroundInTheOffPhaseAndNeverBrightensTheBackground) {
  PutCell(3, 3, 'A', 0xF1);  // blinking blue on light grey (bit 7 is blink, not white)
  PutCell(4, 3, 'A', 0x71);  // the same without blink
  Glyph a{};
  const auto& standard = pc::StandardFont().Glyph('A');
  std::copy(standard.begin(), standard.end(), a.begin());

  const FrameFacts facts = Render({.charactersShown = true, .cursorShown = true});
  EXPECT_TRUE(facts.blinkingCells);
  EXPECT_EQ(Cell(3, 3), ExpectedCell(a, kBlue, kLightGrey, false));

  Render({.charactersShown = false, .cursorShown = true});
  // With the foreground hidden, the blinking cell is solid light grey, while the non-blinking twin
  // is unchanged.
  EXPECT_EQ(Cell(3, 3), ExpectedCell(a, kLightGrey, kLightGrey, false));
  EXPECT_EQ(Cell(4, 3), ExpectedCell(a, kBlue, kLightGrey, false));
}

TEST_F(RendererTest, BlinkingCellsWithNothingToHideDoNotCount) {
  PutCell(3, 3, ' ', 0x87);  // blank glyph
  PutCell(4, 3, 'A', 0xF7);  // foreground equals background
  // Neither cell can look different in the other phase, so the frame reports no blinking cells.
  EXPECT_FALSE(Render().blinkingCells);
}

TEST_F(RendererTest, CursorCoversItsScanLinesInTheCellsForeground) {
  struct Case {
    const char* name;
    std::uint8_t start, end;
    bool visible;
    int firstLine, lastLine;
  };
  // The cases cover a clamped end line (0x1F to 15), a start line below the end line, a start line
  // past the cell and the disabled bit. Each of the last three reports invisible and draws
  // nothing.
  const Case cases[] = {
      {"underline (insert)", 0x0D, 0x0E, true, 13, 14},
      {"block top (overwrite)", 0x00, 0x04, true, 0, 4},
      {"end past the cell", 0x0E, 0x1F, true, 14, 15},
      {"hidden: start below end", 0x10, 0x00, false, 0, -1},
      {"hidden: start past the cell", 0x10, 0x1F, false, 0, -1},
      {"disabled bit", 0x20 | 0x0D, 0x0E, false, 0, -1},
  };
  // The space cell is blank, so any yellow pixel must come from the cursor.
  PutCell(7, 2, ' ', 0x1E);  // yellow on blue
  // The arguments are row 2, column 7, the cell checked below.
  pc::BiosSetCursorPosition(2, 7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc::BiosSetCursorType(c.start, c.end);
    EXPECT_EQ(Render().cursorVisible, c.visible);
    const CellPicture shown = Cell(7, 2);
    for (int line = 0; line < kCellHeight; ++line) {
      // A lastLine of -1 leaves no line covered.
      const bool covered = line >= c.firstLine && line <= c.lastLine;
      for (int dot = 0; dot < kCellWidth; ++dot)
        EXPECT_EQ(shown[line][dot], covered ? kYellow : kBlue) << "line " << line;
    }
    // In the cursor's off phase, every shape leaves the blank yellow-on-blue cell.
    Render({.charactersShown = true, .cursorShown = false});
    EXPECT_EQ(Cell(7, 2), ExpectedCell(Glyph{}, kYellow, kBlue, false)) << "off phase";
  }
}

// The editor's preview area: character 0 in two groups, black on light grey on the left,
// light grey on black on the right; a new glyph 0 shows in all of them at once.
TEST_F(RendererTest, ChangedGlyphZeroShowsInEveryPreviewCell) {
  struct Group {
    int singleColumn, blockLeft;
    std::uint8_t attribute;
    Argb foreground, background;
  };
  // Each group has one preview cell on row 3 and a 5 x 3 block on rows 5..7, so 16 cells per
  // group.
  const Group groups[] = {{40, 38, 0x70, kBlack, kLightGrey}, {47, 45, 0x07, kLightGrey, kBlack}};
  auto previewCells = [&](auto check) {
    for (const Group& g : groups) {
      check(g, g.singleColumn, 3);
      for (int row = 5; row <= 7; ++row)
        for (int column = g.blockLeft; column < g.blockLeft + 5; ++column) check(g, column, row);
    }
  };
  // Every preview cell holds character 0 in its group's colours.
  previewCells([](const Group& g, int column, int row) { PutCell(column, row, 0, g.attribute); });
  // Two glyphs are used in turn, so the second must fully replace the first in every cell.
  for (const Glyph& glyph : {kShape, kSolid}) {
    SetGlyph(0, glyph);
    Render();
    previewCells([&](const Group& g, int column, int row) {
      EXPECT_EQ(Cell(column, row), ExpectedCell(glyph, g.foreground, g.background, false))
          << "column " << column << " row " << row;
    });
  }
}

TEST(BlinkClockTest, PhasesFollowTheFrameCount) {
  // Adding 1 µs past the truncated start lands inside frame n. For example, frame 8 gives 114285 +
  // 1 = 114286 µs, and FrameAt returns 8.
  constexpr auto frame = [](int n) { return microseconds(n * 1'000'000LL / 70 + 1); };
  struct Case {
    int frame;
    bool characters, cursor;
  };
  // At frame 4200 (one minute), 4200 / 16 = 262 is even, so characters are shown, and 4200 / 8 =
  // 525 is odd, so the cursor is hidden.
  const Case cases[] = {{0, true, true},   {7, true, true},       {8, true, false},
                        {15, true, false}, {16, false, true},     {24, false, false},
                        {32, true, true},  {70 * 60, true, false}};
  for (const Case& c : cases) {
    const BlinkPhases phases = BlinkPhasesAt(frame(c.frame));
    EXPECT_EQ(phases.charactersShown, c.characters) << "frame " << c.frame;
    EXPECT_EQ(phases.cursorShown, c.cursor) << "frame " << c.frame;
  }
}

TEST(BlinkClockTest, WaitsUntilThePhaseThatShowsChanges) {
  const FrameFacts still{};
  const FrameFacts cursor{.blinkingCells = false, .cursorVisible = true};
  const FrameFacts cells{.blinkingCells = true, .cursorVisible = false};
  EXPECT_FALSE(UntilNextBlinkChange(microseconds(0), still));
  // The cursor's next change comes at frame 8, whose start is 8e6 / 70 = 114285.7 rounded up to
  // 114286 µs. The cells' next change comes at frame 16, 228571.4 rounded up to 228572 µs.
  EXPECT_EQ(UntilNextBlinkChange(microseconds(0), cursor), microseconds(114286));  // 8 frames
  EXPECT_EQ(UntilNextBlinkChange(microseconds(0), cells), microseconds(228572));   // 16 frames
  for (const FrameFacts& facts : {cursor, cells}) {
    // These times include the last microsecond of frame 7 and the first of frame 8, on each side
    // of a cursor change.
    for (const std::int64_t at : {0LL, 1LL, 114285LL, 114286LL, 5'000'000LL, 123'456'789LL}) {
      const microseconds now(at);
      const microseconds wait = *UntilNextBlinkChange(now, facts);
      EXPECT_GT(wait.count(), 0);
      // The phase that shows changes exactly at now + wait and not one microsecond earlier, so the
      // wait is the shortest one.
      EXPECT_TRUE(BlinkChangeShows(facts, BlinkPhasesAt(now), BlinkPhasesAt(now + wait)))
          << "at " << at;
      EXPECT_FALSE(
          BlinkChangeShows(facts, BlinkPhasesAt(now), BlinkPhasesAt(now + wait - microseconds(1))))
          << "at " << at;
    }
  }
}

}  // namespace
}  // namespace render
