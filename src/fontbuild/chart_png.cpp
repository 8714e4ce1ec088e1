// The chart of the whole font, written with libpng.
#include <png.h>

#include <csetjmp>
#include <vector>

#include "fontbuild/font_writers.h"

namespace fontbuild {
namespace {

constexpr int kBytesPerPixel = 3;
constexpr char kHexDigits[] = "0123456789ABCDEF";

class Canvas {
 public:
  Canvas() : pixels_(std::size_t{kChartWidth} * kChartHeight * kBytesPerPixel) {}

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

  std::vector<png_bytep> Rows() {
    std::vector<png_bytep> rows(kChartHeight);
    for (int y = 0; y < kChartHeight; ++y) {
      rows[static_cast<std::size_t>(y)] =
          pixels_.data() + std::size_t{static_cast<unsigned>(y)} * kChartWidth * kBytesPerPixel;
    }
    return rows;
  }

 private:
  void Dot(int dotX, int dotY, Rgb colour) {
    for (int y = dotY * kChartScale; y < (dotY + 1) * kChartScale; ++y) {
      for (int x = dotX * kChartScale; x < (dotX + 1) * kChartScale; ++x) {
        png_bytep p = pixels_.data() +
                      (static_cast<std::size_t>(y) * kChartWidth + static_cast<std::size_t>(x)) *
                          kBytesPerPixel;
        p[0] = colour.r;
        p[1] = colour.g;
        p[2] = colour.b;
      }
    }
  }

  std::vector<png_byte> pixels_;
};

void DrawChart(Canvas& canvas, const BuiltFont& font) {
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    const bool changed = font.changed[c];
    canvas.DrawCell(1 + code % 16, 1 + code / 16, font.bitmap.Glyph(c),
                    c >= kLineDrawingFirst && c <= kLineDrawingLast,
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
}

void AppendToString(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))
      ->append(reinterpret_cast<const char*>(data), length);
}

void NoFlush(png_structp) {}

// libpng reports errors by long jumps; nothing with a destructor lives between setjmp and the
// calls that may jump.
bool Encode(std::vector<png_bytep>& rows, std::string& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, AppendToString, NoFlush);
  png_set_IHDR(png, info, kChartWidth, kChartHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::optional<std::string> ChartPng(const BuiltFont& font) {
  Canvas canvas;
  DrawChart(canvas, font);
  std::vector<png_bytep> rows = canvas.Rows();
  std::string out;
  if (!Encode(rows, out)) return std::nullopt;
  return out;
}

}  // namespace fontbuild
