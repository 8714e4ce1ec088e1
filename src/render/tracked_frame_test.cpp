/*
 * Tests TrackedFrame on a freshly reset machine. SetUp writes four cells, hides the cursor and
 * runs one full Update, so each case sees only what its own change makes different. After every
 * update in the case table, the tracked pixels are compared with a whole-screen RenderTextScreen
 * in the same phases. That check proves the cells left alone are still right.
 */
#include "render/tracked_frame.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "console/console.h"
#include "pc/bios_video.h"
#include "pc/machine.h"

namespace render {
namespace {

// Phase sets are written as {characters shown, cursor shown}.
constexpr BlinkPhases kAllShown{true, true};
constexpr BlinkPhases kCharactersHidden{false, true};
constexpr BlinkPhases kCursorHidden{true, false};

// Each cell is one word of colour text memory, with the character in the low byte and the
// attribute in the high byte. Cell (3, 2) is at offset (2 * 80 + 3) * 2 = 326.
void PutCell(int column, int row, std::uint8_t character, std::uint8_t attribute) {
  const auto offset = static_cast<std::uint16_t>((row * pc::kDisplayColumns + column) * 2);
  pc::WriteMemoryWord(pc::kColourTextSegment, offset,
                      static_cast<std::uint16_t>((attribute << 8) | character));
}

// The rectangle of a run of cells in one row.
PixelRect Cells(int column, int row, int count = 1) {
  return {column * kCellWidth, row * kCellHeight, count * kCellWidth, kCellHeight};
}

class TrackedFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::ResetMachine();
    pc::BiosSetCursorType(0x20, 0x00);  // hidden unless a case shows it
    PutCell(3, 2, 'A', 0x07);
    PutCell(10, 4, 'A', 0x1E);
    PutCell(20, 6, 'B', 0x8F);  // blinking white on black
    PutCell(21, 6, 'C', 0x07);
    // This first update draws every cell, so the cases start with nothing left to redraw.
    frame_.Update(kAllShown);
  }

  // The picture the tracked frame shows is the one drawn whole.
  void ExpectWholeFramePixels(const BlinkPhases& phases) {
    std::vector<Argb> whole(kScreenPixels);
    RenderTextScreen(phases, std::span<Argb, kScreenPixels>(whole.data(), kScreenPixels));
    const auto shown = frame_.Pixels();
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), whole.begin()));
  }

  TrackedFrame frame_;
};

TEST_F(TrackedFrameTest, TheFirstUpdateDrawsEveryRowWholeAndThenNothingIsLeft) {
  TrackedFrame fresh;
  const std::vector<PixelRect> rects = fresh.Update(kAllShown);
  // On a fresh frame every row is one run of all 80 columns, which gives one rectangle per row.
  ASSERT_EQ(rects.size(), static_cast<std::size_t>(pc::kDisplayRows));
  for (int row = 0; row < pc::kDisplayRows; ++row)
    EXPECT_EQ(rects[row], Cells(0, row, pc::kDisplayColumns));
  // Nothing changed since the first update, so the second one returns no rectangles.
  EXPECT_TRUE(fresh.Update(kAllShown).empty());
  fresh.Invalidate();
  EXPECT_EQ(fresh.Update(kAllShown).size(), static_cast<std::size_t>(pc::kDisplayRows));
}

// Each change redraws exactly the cells that look different, and the picture is then the one
// drawn whole.
TEST_F(TrackedFrameTest, RedrawsOnlyTheCellsWhoseLookChanged) {
  struct Case {
    const char* change;
    std::function<void()> apply;
    BlinkPhases phases;
    std::vector<PixelRect> expected;
  };
  // The cases run in order against the same frame, each starting from the screen the earlier ones
  // left. "The same character again" repeats the 'Z' put two cases before. The cursor cases build
  // on each other, with the cursor at (0, 0) after the reset and then moved to row 5, column 8.
  // Returning to kCharactersHidden also shows the cursor again, so (8, 5) joins the blinking (20,
  // 6). The non-blinking (21, 6) never appears.
  const Case cases[] = {
      {"nothing", [] {}, kAllShown, {}},
      {"a cell's character", [] { PutCell(3, 2, 'Z', 0x07); }, kAllShown, {Cells(3, 2)}},
      {"a cell's colour", [] { PutCell(79, 24, ' ', 0x70); }, kAllShown, {Cells(79, 24)}},
      {"the same character again", [] { PutCell(3, 2, 'Z', 0x07); }, kAllShown, {}},
      {"adjacent cells, one run",
       [] {
         PutCell(40, 9, 'x', 0x07);
         PutCell(41, 9, 'y', 0x07);
         // Column 42 is untouched, so column 43 starts a second run.
         PutCell(43, 9, 'z', 0x07);
       },
       kAllShown,
       {Cells(40, 9, 2), Cells(43, 9)}},
      {"a glyph: every cell showing it",
       [] {
         pc::Glyph glyph{0xFF, 0x81};
         // Rewriting the glyph for 'A' changes the look of every cell holding 'A', even though
         // display memory is unchanged.
         TransferGlyph('A', glyph, 0);
       },
       kAllShown,
       {Cells(10, 4)}},  // (3, 2) now holds 'Z'
      {"the cursor shown", [] { pc::BiosSetCursorType(0x0D, 0x0E); }, kAllShown, {Cells(0, 0)}},
      {"the cursor moved",
       [] { pc::BiosSetCursorPosition(5, 8); },
       kAllShown,
       {Cells(0, 0), Cells(8, 5)}},
      {"the cursor's blink phase", [] {}, kCursorHidden, {Cells(8, 5)}},
      {"the characters' blink phase: only blinking cells",
       [] {},
       kCharactersHidden,
       {Cells(8, 5), Cells(20, 6)}},
      {"a cell that stops blinking",
       [] { PutCell(20, 6, 'B', 0x0F); },
       kCharactersHidden,
       {Cells(20, 6)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    c.apply();
    EXPECT_EQ(frame_.Update(c.phases), c.expected);
    // This also proves that the cells not redrawn still match a full render.
    ExpectWholeFramePixels(c.phases);
  }
}

TEST_F(TrackedFrameTest, FactsFollowTheScreen) {
  EXPECT_TRUE(frame_.Facts().blinkingCells);
  EXPECT_FALSE(frame_.Facts().cursorVisible);
  // Attribute 0x0F clears bit 7, which leaves no blinking cell, while the cursor shape 0x0D..0x0E
  // draws something.
  PutCell(20, 6, 'B', 0x0F);
  pc::BiosSetCursorType(0x0D, 0x0E);
  frame_.Update(kAllShown);
  EXPECT_FALSE(frame_.Facts().blinkingCells);
  EXPECT_TRUE(frame_.Facts().cursorVisible);
}

}  // namespace
}  // namespace render
