/*
 * Checks the mouse translation against made-up screens. GridScreen draws the cursor mark and lit
 * pixels where the editor would, and Letters renders key codes one letter each, so whole key
 * sequences can be compared as short strings. The geometry tests cover the cell-to-pixel mapping
 * and reading the screen. The translator cases run each event list through a fresh Translator on a
 * screen that never changes, so the later events rely on the translator's own grid model.
 */
#include "mouse/mouse_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/key_codes.h"

namespace mouse {
namespace {

// The tests rely on these matching the background that PixelLit checks and the mark that
// GridCursor looks for.
constexpr std::uint8_t kUnlit = 0x07, kLit = 0x70, kCursorMark = 0xFE;

// A screen showing the grid with the cursor mark on one pixel and some pixels lit.
pc::DisplayScreen GridScreen(GridPixel cursor, const std::vector<GridPixel>& lit) {
  pc::DisplayScreen screen;
  screen.fill({' ', kUnlit});
  // half 0 is the left cell and 1 the right: pixel (c, r) lies on row r + 1 at column 2c - 1 +
  // half, so (1, 1) covers cells 1 and 2 of row 2.
  const auto cell = [&](GridPixel pixel, int half) -> pc::DisplayCell& {
    return screen[static_cast<std::size_t>((pixel.row + 1) * pc::kDisplayColumns +
                                           2 * pixel.column - 1 + half)];
  };
  for (const GridPixel& pixel : lit)
    for (int half = 0; half < 2; ++half) cell(pixel, half).attribute = kLit;
  // Only the character is set here, so a cursor pixel keeps whatever colour the loop above gave
  // it.
  for (int half = 0; half < 2; ++half) cell(cursor, half).character = kCursorMark;
  return screen;
}

// The keys as letters: R L U D for the arrows, S for Space, = and -.
std::string Letters(const std::vector<std::uint16_t>& keys) {
  const struct {
    pc::PcKey key;
    char letter;
  } kLetters[] = {{pc::PcKey::kRight, 'R'}, {pc::PcKey::kLeft, 'L'},  {pc::PcKey::kUp, 'U'},
                  {pc::PcKey::kDown, 'D'},  {pc::PcKey::kSpace, 'S'}, {pc::PcKey::kEquals, '='},
                  {pc::PcKey::kMinus, '-'}};
  std::string text;
  for (const std::uint16_t code : keys) {
    // Any code missing from the table shows as '?', so an unexpected key still appears in the
    // compared string.
    char letter = '?';
    for (const auto& row : kLetters)
      if (pc::BiosKeyCode(row.key, {}) == code) letter = row.letter;
    text += letter;
  }
  return text;
}

// (1,2) and (2,2) are the two halves of pixel (1,1); columns 0 and 17 and rows 1 and 18 are the
// first cells just outside each edge.
TEST(MouseGeometry, CellsMapToPixels) {
  const struct {
    int column, row;
    std::optional<GridPixel> pixel;
  } kCases[] = {
      {1, 2, GridPixel{1, 1}},    {2, 2, GridPixel{1, 1}}, {3, 2, GridPixel{2, 1}},
      {16, 17, GridPixel{8, 16}}, {0, 2, std::nullopt},    {17, 2, std::nullopt},
      {1, 1, std::nullopt},       {1, 18, std::nullopt},   {40, 10, std::nullopt},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(PixelAt(c.column, c.row), c.pixel) << c.column << "," << c.row;
}

// The cursor pixel (3,5) is lit as well, which shows that the mark and the colour are read
// independently.
TEST(MouseGeometry, ReadsCursorAndLitPixelsFromTheCells) {
  const pc::DisplayScreen screen = GridScreen({3, 5}, {{8, 16}, {3, 5}});
  EXPECT_EQ(GridCursor(screen), (GridPixel{3, 5}));
  EXPECT_TRUE(PixelLit(screen, {8, 16}));
  EXPECT_TRUE(PixelLit(screen, {3, 5}));
  EXPECT_FALSE(PixelLit(screen, {1, 1}));
  pc::DisplayScreen blank;
  blank.fill({' ', kUnlit});
  EXPECT_EQ(GridCursor(blank), std::nullopt);
}

struct Case {
  const char* name;
  GridPixel cursor;
  std::vector<GridPixel> lit;
  std::vector<Event> events;
  std::string keys;  // all events' keys, in order
  bool textCursorVisible = false;
};

// Text cell of pixel (c, r): the left one; (c, r) + 1 column is its right one.
Event At(Action action, int column, int row) { return {action, 2 * column - 1, row + 1}; }

TEST(MouseTranslator, TurnsEventsIntoKeys) {
  // Expected strings follow Visit. From cursor (2,2), a press on pixel (4,1) types RR, U, S. When
  // lighting a row, the already lit (2,1) gets no S. After leaving the grid, re-entry at (8,3)
  // types DDS straight from (8,1) rather than filling in (8,2) first.
  const Case kCases[] = {
      {"click on the cursor flips", {1, 1}, {}, {At(Action::kPress, 1, 1)}, "S"},
      {"click moves then flips", {2, 2}, {}, {At(Action::kPress, 4, 1)}, "RRUS"},
      {"click left and down", {5, 1}, {}, {At(Action::kPress, 2, 3)}, "LLLDDS"},
      {"click on the right half of a pixel", {1, 1}, {}, {{Action::kPress, 4, 2}}, "RS"},
      {"click outside the grid", {1, 1}, {}, {{Action::kPress, 30, 5}}, ""},
      {"click and release in place",
       {1, 1},
       {},
       {At(Action::kPress, 1, 1), At(Action::kRelease, 1, 1)},
       "S"},
      {"drag lights a row",
       {1, 1},
       {},
       {At(Action::kPress, 1, 1), At(Action::kDrag, 2, 1), At(Action::kDrag, 3, 1),
        At(Action::kRelease, 3, 1)},
       "SRSRS"},
      {"drag skips lit pixels when lighting",
       {1, 1},
       {{2, 1}},
       {At(Action::kPress, 1, 1), At(Action::kDrag, 2, 1), At(Action::kDrag, 3, 1)},
       "SRRS"},
      {"drag from a lit pixel clears",
       {1, 1},
       {{1, 1}, {3, 1}},
       {At(Action::kPress, 1, 1), At(Action::kDrag, 2, 1), At(Action::kDrag, 3, 1)},
       "SRRS"},
      {"a jump fills the pixels between",
       {1, 1},
       {},
       {At(Action::kPress, 1, 1), At(Action::kDrag, 4, 1)},
       "SRSRSRS"},
      {"a diagonal jump",
       {1, 1},
       {},
       {At(Action::kPress, 1, 1), At(Action::kDrag, 3, 3)},
       "SRDSRDS"},
      {"moves within one pixel type nothing",
       {1, 1},
       {},
       {At(Action::kPress, 1, 1), {Action::kDrag, 2, 2}, {Action::kDrag, 1, 2}},
       "S"},
      {"drag without a click on the grid",
       {1, 1},
       {},
       {{Action::kPress, 30, 5}, At(Action::kDrag, 2, 1)},
       ""},
      {"drag after the release",
       {1, 1},
       {},
       {At(Action::kPress, 1, 1), At(Action::kRelease, 1, 1), At(Action::kDrag, 2, 1)},
       "S"},
      {"out of the grid and back in",
       {1, 1},
       {},
       {At(Action::kPress, 8, 1), {Action::kDrag, 20, 2}, At(Action::kDrag, 8, 3)},
       "RRRRRRRSDDS"},
      {"wheel up and down",
       {1, 1},
       {},
       {{Action::kWheelUp, 40, 10}, {Action::kWheelDown, 40, 10}, At(Action::kWheelUp, 1, 1)},
       "=-="},
      {"nothing while a line is typed",
       {1, 1},
       {},
       {At(Action::kPress, 2, 1), At(Action::kDrag, 3, 1), {Action::kWheelUp, 4, 4}},
       "",
       true},
  };
  for (const Case& c : kCases) {
    const pc::DisplayScreen screen = GridScreen(c.cursor, c.lit);
    Translator translator;
    std::string keys;
    // The screen stays as it was: after the first keys, they are pending.
    for (const Event& event : c.events)
      keys += Letters(translator.Translate(event, {screen, c.textCursorVisible, !keys.empty()}));
    EXPECT_EQ(keys, c.keys) << c.name;
  }
}

TEST(MouseTranslator, ReadsTheCellsAgainOnceTheKeysAreTaken) {
  Translator translator;
  const pc::DisplayScreen before = GridScreen({1, 1}, {});
  // The press types R then S and lights (2,1) in the model. The release, with keys pending, types
  // nothing. The next press has nothing pending, so the cells are read again: UUU comes from the
  // cursor on the new screen, where the model alone would have typed no arrows.
  EXPECT_EQ(Letters(translator.Translate(At(Action::kPress, 2, 1), {before, false, false})), "RS");
  EXPECT_EQ(Letters(translator.Translate(At(Action::kRelease, 2, 1), {before, false, true})), "");
  // Meanwhile the user moved the cursor down with the keyboard and cleared the pixel (F5).
  const pc::DisplayScreen after = GridScreen({2, 4}, {});
  EXPECT_EQ(Letters(translator.Translate(At(Action::kPress, 2, 1), {after, false, false})), "UUUS");
}

// Without the cursor mark there is no grid, so the press sets no paint state and the drag types
// nothing either.
TEST(MouseTranslator, IgnoresAScreenWithoutTheGrid) {
  pc::DisplayScreen blank;
  blank.fill({' ', kUnlit});
  Translator translator;
  EXPECT_EQ(Letters(translator.Translate(At(Action::kPress, 1, 1), {blank, false, false})), "");
  EXPECT_EQ(Letters(translator.Translate(At(Action::kDrag, 2, 1), {blank, false, false})), "");
}

}  // namespace
}  // namespace mouse
