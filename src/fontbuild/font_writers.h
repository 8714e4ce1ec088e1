// The formats runeloom-font writes, each into bytes that are then written whole.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fontbuild/font_glyphs.h"
#include "fontbuild/records.h"
#include "pc/text_mode.h"
#include "pc/text_palette.h"

namespace fontbuild {

enum class Format { kPsf, kPsf1, kRaw, kBdf, kOtb, kTtf, kC, kPng };

struct FormatRow {
  Format format;
  std::string_view name;  // for --format
  std::array<std::string_view, 3> extensions;
};

inline constexpr auto kFormats = std::to_array<FormatRow>({
    {Format::kPsf, "psf", {".psf", ".psfu", ""}},
    {Format::kPsf1, "psf1", {"", "", ""}},
    {Format::kRaw, "raw", {".f16", ".raw", ".bin"}},
    {Format::kBdf, "bdf", {".bdf", "", ""}},
    {Format::kOtb, "otb", {".otb", "", ""}},
    {Format::kTtf, "ttf", {".ttf", "", ""}},
    {Format::kC, "c", {".h", ".c", ""}},
    {Format::kPng, "png", {".png", "", ""}},
});

std::optional<Format> FormatNamed(std::string_view name);
// The format that the extension of path stands for.
std::optional<Format> FormatOfPath(std::string_view path);
std::string_view FormatName(Format format);

// The C identifier a header takes from its file name: letters, digits and "_", with "font_"
// before a leading digit, and made usable as below.
std::string SymbolFromPath(std::string_view path);
bool IsCIdentifier(std::string_view name);
// An identifier that a C or C++ compiler would take for something else (a keyword such as
// "int", "class" or "_Bool", or a macro GCC predefines such as "linux") with "_font" after it;
// any other unchanged.
std::string UsableSymbol(std::string identifier);

// What a file holds besides the glyphs: the C array's name, and the font's names.
struct FontFileOptions {
  std::string symbol = "font";
  FontNames names;
};

// The whole file in a format of bytes alone, any but kPng (which gives nothing here: its pixels
// come from ChartPixels, its encoding from the build).
std::string FontBytes(Format format, const BuiltFont& font, const FontFileOptions& options);

// The whole file in any format, the chart encoded with libpng (the native build's; see
// chart_png.cpp). A PNG that cannot be made gives nothing.
std::optional<std::string> FontFileBytes(Format format, const BuiltFont& font,
                                         const FontFileOptions& options);

// The 16 x 16 chart, as the adapter draws: 9-dot cells with the ninth column repeating the
// eighth for the line-drawing codes C0h..DFh, a ruler of hexadecimal digits one cell wide along
// each edge, every dot kChartScale pixels square.
inline constexpr int kChartScale = 2;
inline constexpr int kChartCellWidth = pc::kCellWidth;
inline constexpr int kChartCellHeight = pc::kCellHeight;
inline constexpr int kChartCells = 16 + 2;  // codes and the rulers on both sides
inline constexpr int kChartWidth = kChartCells * kChartCellWidth * kChartScale;
inline constexpr int kChartHeight = kChartCells * kChartCellHeight * kChartScale;

struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};
constexpr Rgb ChartRgb(int vgaColour) {
  const pc::Rgb rgb = pc::TextPaletteRgb(vgaColour);
  return {rgb.red, rgb.green, rgb.blue};
}
// Light grey on black as the adapter's default attribute; codes that records changed in bright
// white on blue; the ruler in yellow. Each cell's ninth column as the adapter shows it
// (pc::RepeatsEighthDot).
inline constexpr Rgb kChartInk = ChartRgb(pc::vga_colour::kLightGrey),
                     kChartPaper = ChartRgb(pc::vga_colour::kBlack);
inline constexpr Rgb kChangedInk = ChartRgb(pc::vga_colour::kWhite),
                     kChangedPaper = ChartRgb(pc::vga_colour::kBlue);
inline constexpr Rgb kRulerInk = ChartRgb(pc::vga_colour::kYellow),
                     kRulerPaper = ChartRgb(pc::vga_colour::kBlack);

// The chart's pixels: kChartHeight rows of kChartWidth, top first, each three bytes R, G, B.
inline constexpr int kChartBytesPerPixel = 3;
inline constexpr std::size_t kChartBytes =
    std::size_t{kChartWidth} * kChartHeight * kChartBytesPerPixel;
using ChartImage = std::vector<std::uint8_t>;
ChartImage ChartPixels(const BuiltFont& font);

// The chart as a PNG file, with libpng (natively only); nothing when libpng fails.
std::optional<std::string> ChartPng(const BuiltFont& font);

}  // namespace fontbuild
