#include "window/window_geometry.h"

#include <gtest/gtest.h>

#include <optional>

#include "pc/glyph.h"
#include "window/window_icon.h"

namespace window {
namespace {

TEST(ChooseScale, TheRequestOrTheLargestThatFits) {
  struct Case {
    int requested;
    Size usable;
    ScaleChoice expected;
  };
  const Case cases[] = {
      // Automatic: the largest that fits, at least 1, at most 3.
      {0, {1920, 1050}, {2, false}},
      {0, {2560, 1400}, {3, false}},
      {0, {3840, 2100}, {3, false}},
      {0, {1024, 768}, {1, false}},
      {0, {640, 480}, {1, false}},
      {0, {1440, 799}, {1, false}},
      // Asked for: kept when it fits, else brought down to the largest that fits.
      {2, {1440, 800}, {2, false}},
      {5, {3840, 2100}, {5, false}},
      {8, {1600, 900}, {2, true}},
      {3, {1600, 900}, {2, true}},
      {2, {640, 480}, {1, true}},
      {1, {640, 480}, {1, false}},
  };
  for (const Case& c : cases) {
    const ScaleChoice chosen = ChooseScale(c.requested, c.usable);
    EXPECT_EQ(chosen.scale, c.expected.scale)
        << c.requested << " on " << c.usable.width << "x" << c.usable.height;
    EXPECT_EQ(chosen.reduced, c.expected.reduced)
        << c.requested << " on " << c.usable.width << "x" << c.usable.height;
  }
}

TEST(ChooseScale, TheNoteNamesTheRequestTheDisplayAndTheScaleUsed) {
  EXPECT_EQ(ScaleNote(8, {2, true}, {1600, 900}),
            "--scale 8 does not fit the display (1600 x 900 usable); using 2");
}

TEST(PictureRect, WholeScaleCentredWithBlackAroundOrScaledDownWhole) {
  struct Case {
    Size area;
    Rect expected;
    bool whole;
  };
  const Case cases[] = {
      {{720, 400}, {0, 0, 720, 400}, true},
      {{1440, 800}, {0, 0, 1440, 800}, true},
      {{1920, 1080}, {240, 140, 1440, 800}, true},   // full screen at 2, centred
      {{2560, 1440}, {200, 120, 2160, 1200}, true},  // at 3
      {{1439, 1000}, {359, 300, 720, 400}, true},    // one pixel short of 2
      {{800, 1200}, {40, 400, 720, 400}, true},
      {{360, 200}, {0, 0, 360, 200}, false},  // half size, every dot averaged in
      {{360, 400}, {0, 100, 360, 200}, false},
      {{720, 300}, {90, 0, 540, 300}, false},
      {{1, 1}, {0, 0, 1, 1}, false},
  };
  for (const Case& c : cases) {
    const Rect picture = PictureRect(c.area);
    EXPECT_EQ(picture, c.expected) << c.area.width << "x" << c.area.height;
    EXPECT_EQ(IsWholeScale(picture), c.whole) << c.area.width << "x" << c.area.height;
    EXPECT_LE(picture.x + picture.width, c.area.width) << "never cropped";
    EXPECT_LE(picture.y + picture.height, c.area.height) << "never cropped";
  }
}

// The mouse's point in the window -> the text cell under it: 9 x 16 pixels a cell at scale 1.
TEST(CellAt, TheCellUnderThePointInsideThePictureOnly) {
  struct Case {
    Size window, output;
    int x, y;
    std::optional<Cell> expected;
  };
  const Case cases[] = {
      // At scale 2, window and output alike: a cell is 18 x 32.
      {{1440, 800}, {1440, 800}, 0, 0, Cell{0, 0}},
      {{1440, 800}, {1440, 800}, 17, 31, Cell{0, 0}},
      {{1440, 800}, {1440, 800}, 18, 32, Cell{1, 1}},
      {{1440, 800}, {1440, 800}, 90, 96, Cell{5, 3}},    // grid pixel 3 of row 2, left cell
      {{1440, 800}, {1440, 800}, 125, 127, Cell{6, 3}},  // and its right cell
      {{1440, 800}, {1440, 800}, 1439, 799, Cell{79, 24}},
      {{1440, 800}, {1440, 800}, 1440, 0, std::nullopt},
      {{1440, 800}, {1440, 800}, 0, 800, std::nullopt},
      {{1440, 800}, {1440, 800}, -1, 5, std::nullopt},
      // Full screen: the picture at 2 centred at (240, 140), black around it.
      {{1920, 1080}, {1920, 1080}, 239, 500, std::nullopt},
      {{1920, 1080}, {1920, 1080}, 500, 139, std::nullopt},
      {{1920, 1080}, {1920, 1080}, 240, 140, Cell{0, 0}},
      {{1920, 1080}, {1920, 1080}, 330, 236, Cell{5, 3}},
      {{1920, 1080}, {1920, 1080}, 1679, 939, Cell{79, 24}},
      {{1920, 1080}, {1920, 1080}, 1680, 500, std::nullopt},
      {{1920, 1080}, {1920, 1080}, 500, 940, std::nullopt},
      // Scaled down to half: a cell is 4.5 x 8.
      {{360, 200}, {360, 200}, 4, 7, Cell{0, 0}},
      {{360, 200}, {360, 200}, 5, 8, Cell{1, 1}},
      {{360, 200}, {360, 200}, 359, 199, Cell{79, 24}},
      // A high-density display: twice the window's pixels in the output.
      {{720, 400}, {1440, 800}, 8, 15, Cell{0, 0}},
      {{720, 400}, {1440, 800}, 9, 16, Cell{1, 1}},
      {{720, 400}, {1440, 800}, 719, 399, Cell{79, 24}},
      // A window of no size yet.
      {{0, 0}, {0, 0}, 0, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<Cell> cell = CellAt(c.window, c.output, c.x, c.y);
    EXPECT_EQ(cell, c.expected) << c.window.width << "x" << c.window.height << " -> "
                                << c.output.width << "x" << c.output.height << " at " << c.x << ","
                                << c.y;
  }
}

TEST(IconPixels, TheGlyphAtTheLargestWholeScaleCentredWhiteOnBlue) {
  pc::Glyph glyph{};
  glyph[0] = 0x80;   // top-left dot
  glyph[15] = 0x01;  // bottom-right dot
  const render::Argb on = render::PaletteArgb(15), off = render::PaletteArgb(1);
  struct Case {
    int size, scale, left;
  };
  for (const Case c : {Case{16, 1, 4}, Case{32, 2, 8}, Case{48, 3, 12}, Case{64, 4, 16}}) {
    const std::vector<render::Argb> pixels = IconPixels(glyph, c.size);
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(c.size * c.size));
    int lit = 0;
    for (const render::Argb pixel : pixels) lit += pixel == on;
    EXPECT_EQ(lit, 2 * c.scale * c.scale) << c.size;
    EXPECT_EQ(pixels[static_cast<std::size_t>(c.left)], on) << c.size;
    EXPECT_EQ(pixels[static_cast<std::size_t>(c.left - 1)], off) << c.size;
    const int lastRow = c.size - 1, rightDot = c.size - c.left - 1;
    EXPECT_EQ(pixels[static_cast<std::size_t>(lastRow * c.size + rightDot)], on) << c.size;
  }
}

}  // namespace
}  // namespace window
