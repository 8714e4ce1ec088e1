/*
 * ColoursOf turns a text attribute byte into foreground and background RGB values for a given
 * colour depth. GlyphPicture turns one glyph into a two-colour bitmap the size of a terminal cell,
 * or of a block of identical cells. It takes the glyph's dot lines from the renderer's
 * CellLineDots and samples them by nearest neighbour. The dot and line counts come from the
 * renderer, so the sampling follows its cell size.
 */
#include "term/glyph_picture.h"

#include "render/vga_text_renderer.h"

namespace terminal {
namespace {

constexpr int kDots = render::kCellWidth;    // 9
constexpr int kLines = render::kCellHeight;  // 16
// Bit 8 of a 9-bit dot row is the leftmost dot (0x100). Dot d is tested by shifting this right by
// d.
constexpr std::uint16_t kLeftmostDot = 1u << (kDots - 1);
constexpr std::uint8_t kForegroundMask = 0x0F;
constexpr int kBackgroundShift = 4;
constexpr std::uint8_t kBackgroundMask = 0x07;
constexpr int kBrightNamed = 8;  // the bright half of the named colours

}  // namespace

PictureColours ColoursOf(std::uint8_t attribute, ColourDepth depth,
                         const TerminalPalette& palette) {
  const CellStyle style = StyleOf(attribute, depth);
  const int vgaForeground = attribute & kForegroundMask;
  // The foreground is the low four bits and the background the next three, so bit 7 is dropped.
  // For attribute 0x9E the foreground is 14 and the background is 1.
  const int vgaBackground = (attribute >> kBackgroundShift) & kBackgroundMask;
  // The slot number is reduced modulo kNamedColours before indexing. A slot the terminal did not
  // report falls back to the adapter's own RGB for the VGA colour.
  const auto named = [&palette](int number, int vgaColour) {
    const auto& told = palette[static_cast<std::size_t>(number) % kNamedColours];
    return told ? *told : VgaRgb(vgaColour);
  };
  switch (depth) {
    case ColourDepth::kDirect:
      return {static_cast<std::uint32_t>(style.foreground),
              static_cast<std::uint32_t>(style.background)};
    case ColourDepth::k256:
      return {Colour256Rgb(style.foreground), Colour256Rgb(style.background)};
    case ColourDepth::kSixteen:
    case ColourDepth::kEight:
      // Bold moves the foreground into the bright half, so named colour 3 becomes slot 11. The
      // background is never brightened.
      return {named(style.foreground + (style.bold ? kBrightNamed : 0), vgaForeground),
              named(style.background, vgaBackground)};
    case ColourDepth::kNone:
      break;
  }
  return {VgaRgb(vgaForeground), VgaRgb(vgaBackground)};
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
    // Each pixel row of the cell is built once, then copied into the same line of every repeated
    // cell. That line starts at offset (row * cell.height + y) * picture.width.
    for (int row = 0; row < rows; ++row) {
      auto out = picture.lit.begin() + (row * cell.height + y) * picture.width;
      for (int column = 0; column < columns; ++column)
        out = std::copy(cellRow.begin(), cellRow.end(), out);
    }
  }
  return picture;
}

}  // namespace terminal
