// The chart's pixels, drawn alike for every build; only their encoding as PNG differs (libpng
// natively in chart_png.cpp, the browser's canvas in the web page).
#include <span>

#include "fontbuild/font_writers.h"

namespace fontbuild {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

class Canvas {
 public:
  explicit Canvas(ChartImage& pixels) : pixels_(pixels) {}

  // Draws glyph rows into the cell at (cellX, cellY) of the chart, in dots of 9 x 16.
  void DrawCell(int cellX, int cellY, std::span<const std::uint8_t, 16> rows, bool ninthRepeats,
                Rgb ink, Rgb paper) {
    for (int y = 0; y < kChartCellHeight; ++y) {
      const unsigned row = rows[static_cast<std::size_t>(y)];
      for (int x = 0; x < kChartCellWidth; ++x) {
        const bool on = x < 8 ? (row >> (7 - x) & 1) != 0 : ninthRepeats && (row & 1) != 0;
        Dot(cellX * kChartCellWidth + x, cellY * kChartCellHeight + y, on ? ink : paper);
      }
    }
  }

 private:
  void Dot(int dotX, int dotY, Rgb colour) {
    for (int y = dotY * kChartScale; y < (dotY + 1) * kChartScale; ++y) {
      for (int x = dotX * kChartScale; x < (dotX + 1) * kChartScale; ++x) {
        std::uint8_t* p = pixels_.data() + (static_cast<std::size_t>(y) * kChartWidth +
                                            static_cast<std::size_t>(x)) *
                                               kChartBytesPerPixel;
        p[0] = colour.r;
        p[1] = colour.g;
        p[2] = colour.b;
      }
    }
  }

  ChartImage& pixels_;
};

}  // namespace

ChartImage ChartPixels(const BuiltFont& font) {
  ChartImage pixels(kChartBytes);
  Canvas canvas(pixels);
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    const bool changed = font.changed[c];
    canvas.DrawCell(1 + code % 16, 1 + code / 16, font.bitmap.Glyph(c), pc::RepeatsEighthDot(c),
                    changed ? kChangedInk : kChartInk, changed ? kChangedPaper : kChartPaper);
  }
  // The ruler is drawn with the standard font, so that it stays legible whatever the records
  // did to the digits.
  const pc::FontBitmap& standard = pc::StandardFont();
  for (int i = 0; i < 16; ++i) {
    const auto digit = standard.Glyph(static_cast<std::uint8_t>(kHexDigits[i]));
    for (const int edge : {0, kChartCells - 1}) {
      canvas.DrawCell(1 + i, edge, digit, false, kRulerInk, kRulerPaper);
      canvas.DrawCell(edge, 1 + i, digit, false, kRulerInk, kRulerPaper);
    }
  }
  return pixels;
}

}  // namespace fontbuild
