// The pixels' outlines fill exactly the lit pixels, each once, outer contours clockwise: the
// winding number at every pixel's centre is 1 where it is lit and 0 elsewhere, whatever the
// pattern (diagonal touches, holes, the whole standard font, random glyphs).
#include "fontbuild/pixel_outlines.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>

#include "pc/font_file.h"

namespace fontbuild {
namespace {

using Rows = std::array<std::uint8_t, 16>;

// Clockwise loops around a point count +1 (y up): the sum over the contours' edges that cross
// the ray from (x, y) to the right.
int Winding(const std::vector<Contour>& contours, double x, double y) {
  int winding = 0;
  for (const Contour& contour : contours) {
    for (std::size_t i = 0; i < contour.size(); ++i) {
      const GridPoint a = contour[i], b = contour[(i + 1) % contour.size()];
      if (a.x != b.x || a.x < x) continue;  // only upright edges to the right cross the ray
      if (a.y < y && b.y > y) --winding;    // going up: counter-clockwise around the point
      if (a.y > y && b.y < y) ++winding;
    }
  }
  return winding;
}

// What is wrong with the contours of rows, or nothing.
std::string Problems(const Rows& rows) {
  const std::vector<Contour> contours = PixelContours(rows);
  std::string problems;
  for (const Contour& contour : contours) {
    if (contour.size() < 4) problems += "a contour of fewer than 4 corners\n";
    for (std::size_t i = 0; i < contour.size(); ++i) {
      const GridPoint a = contour[(i + contour.size() - 1) % contour.size()], b = contour[i],
                      c = contour[(i + 1) % contour.size()];
      if (a.x != b.x && a.y != b.y) problems += "a slanted edge\n";
      if ((a.x == b.x && b.x == c.x) || (a.y == b.y && b.y == c.y)) problems += "a point in line\n";
    }
  }
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool lit = (rows[static_cast<std::size_t>(15 - y)] >> (7 - x) & 1) != 0;
      const int winding = Winding(contours, x + 0.5, y + 0.5);
      if (winding != (lit ? 1 : 0)) {
        problems += "pixel " + std::to_string(x) + "," + std::to_string(y) + " has winding " +
                    std::to_string(winding) + "\n";
      }
    }
  }
  return problems;
}

TEST(PixelOutlinesTest, PatternsFillExactlyTheirPixels) {
  struct Case {
    const char* label;
    Rows rows;
    std::size_t contours;
  };
  const Case kCases[] = {
      {"empty", {}, 0},
      {"full", Rows{255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255},
       1},
      {"one pixel in each corner", Rows{0x81, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x81}, 4},
      {"checkerboard: diagonal touches stay apart",
       Rows{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55,
            0xAA, 0x55},
       64},
      {"ring: an outer contour and a hole",
       Rows{0, 0x7E, 0x42, 0x42, 0x42, 0x7E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 2},
      {"an island in a hole", Rows{0xF8, 0x88, 0xA8, 0x88, 0xF8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       3},
      {"two holes touching at a corner",
       Rows{0xF0, 0xB0, 0xD0, 0xF0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Problems(c.rows), "");
    EXPECT_EQ(PixelContours(c.rows).size(), c.contours);
  }
}

TEST(PixelOutlinesTest, EveryStandardGlyphAndRandomGlyphs) {
  const pc::FontBitmap& font = pc::StandardFont();
  for (int code = 0; code < 256; ++code) {
    Rows rows{};
    const auto glyph = font.Glyph(static_cast<std::uint8_t>(code));
    std::copy(glyph.begin(), glyph.end(), rows.begin());
    EXPECT_EQ(Problems(rows), "") << "code " << code;
  }
  std::mt19937 random(17);
  for (int i = 0; i < 2000; ++i) {
    Rows rows{};
    for (std::uint8_t& row : rows) row = static_cast<std::uint8_t>(random());
    EXPECT_EQ(Problems(rows), "") << "random glyph " << i;
  }
}

}  // namespace
}  // namespace fontbuild
