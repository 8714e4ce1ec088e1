#include "term/glyph_picture.h"

#include "render/vga_text_renderer.h"

namespace terminal {
namespace {

constexpr int kDots = render::kCellWidth;    // 9
constexpr int kLines = render::kCellHeight;  // 16
constexpr std::uint16_t kLeftmostDot = 1u << (kDots - 1);
constexpr std::uint8_t kForegroundMask = 0x0F;
constexpr int kBackgroundShift = 4;
constexpr std::uint8_t kBackgroundMask = 0x07;

}  // namespace

PictureColours ColoursOf(std::uint8_t attribute, ColourDepth depth) {
  const auto shown = [depth](int vgaColour) {
    const std::uint32_t rgb = VgaRgb(vgaColour);
    return depth == ColourDepth::k256 ? Colour256Rgb(Nearest256Colour(rgb)) : rgb;
  };
  return {shown(attribute & kForegroundMask),
          shown((attribute >> kBackgroundShift) & kBackgroundMask)};
}

TwoColourPicture GlyphPicture(const pc::Glyph& glyph, std::uint8_t code, PictureColours colours,
                              CellPixels cell, int columns, int rows) {
  TwoColourPicture picture;
  picture.width = cell.width * columns;
  picture.height = cell.height * rows;
  picture.foreground = colours.foreground;
  picture.background = colours.background;
  picture.lit.resize(static_cast<std::size_t>(picture.width) *
                     static_cast<std::size_t>(picture.height));
  std::vector<std::uint8_t> cellRow(static_cast<std::size_t>(cell.width));
  for (int y = 0; y < cell.height; ++y) {
    const std::uint16_t dots = render::CellLineDots(code, glyph[y * kLines / cell.height]);
    for (int x = 0; x < cell.width; ++x)
      cellRow[static_cast<std::size_t>(x)] =
          (dots & (kLeftmostDot >> (x * kDots / cell.width))) ? 1 : 0;
    for (int row = 0; row < rows; ++row) {
      auto out = picture.lit.begin() + (row * cell.height + y) * picture.width;
      for (int column = 0; column < columns; ++column)
        out = std::copy(cellRow.begin(), cellRow.end(), out);
    }
  }
  return picture;
}

}  // namespace terminal
