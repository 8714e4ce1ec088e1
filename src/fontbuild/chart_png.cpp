// The chart of the whole font encoded with libpng, and with it every format as a file: the
// native build's (the web page encodes the same pixels with the browser's canvas).
#include <png.h>

#include <csetjmp>
#include <vector>

#include "fontbuild/font_writers.h"

namespace fontbuild {
namespace {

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
  ChartImage pixels = ChartPixels(font);
  std::vector<png_bytep> rows(kChartHeight);
  for (std::size_t y = 0; y < rows.size(); ++y) {
    rows[y] = pixels.data() + y * kChartWidth * kChartBytesPerPixel;
  }
  std::string out;
  if (!Encode(rows, out)) return std::nullopt;
  return out;
}

std::optional<std::string> FontFileBytes(Format format, const BuiltFont& font,
                                         const FontFileOptions& options) {
  if (format == Format::kPng) return ChartPng(font);
  return FontBytes(format, font, options);
}

}  // namespace fontbuild
