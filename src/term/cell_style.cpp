#include "term/cell_style.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "pc/glyph.h"
#include "pc/text_attribute.h"
#include "pc/text_palette.h"

namespace terminal {
namespace {

constexpr int kBaseColours = 8;
constexpr int kBrightBit = pc::vga_colour::kIntensityBit;
constexpr int kColourMask = kBaseColours - 1;
constexpr int kVgaBlack = pc::vga_colour::kBlack;
constexpr int kCellScanLines = pc::kGlyphHeight;  // a character row in mode 3

// Row i: the ANSI colour of VGA colour i. The adapter's order puts blue in bit 0 and red in
// bit 2; ANSI puts red in bit 0 and blue in bit 2.
constexpr auto kAnsiOfVga = std::to_array<int>({
    /* 0 black      */ 0,
    /* 1 blue       */ 4,
    /* 2 green      */ 2,
    /* 3 cyan       */ 6,
    /* 4 red        */ 1,
    /* 5 magenta    */ 5,
    /* 6 brown      */ 3,
    /* 7 light grey */ 7,
});
static_assert(kAnsiOfVga.size() == kBaseColours);

// The 256-colour terminal's cube (indices 16..231, red the slowest) and grey ramp (232..255).
constexpr auto kCubeLevels = std::to_array<int>({0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF});
constexpr int kCubeSize = static_cast<int>(kCubeLevels.size());
constexpr int kFirstCubeIndex = 16;
constexpr int kFirstGreyIndex = 232;
constexpr int kGreySteps = 24;
constexpr int kFirstGrey = 0x08;
constexpr int kGreyStep = 0x0A;

// Themes make the terminal's "white" (VGA light grey) nearly as bright as its bright white, so
// white on light grey (the grid cursor mark on a lit pixel, the title bar) is drawn black on
// light grey at 8 and 16 colours.
constexpr int kVgaLightGrey = pc::vga_colour::kLightGrey;
constexpr int kVgaWhite = pc::vga_colour::kWhite;

constexpr auto kDirectColourTerms = std::to_array<std::string_view>({"truecolor", "24bit"});

constexpr int Channel(std::uint32_t rgb, int shift) {
  return static_cast<int>((rgb >> shift) & 0xFF);
}

constexpr int DistanceSquared(std::uint32_t a, int red, int green, int blue) {
  const int dr = Channel(a, 16) - red, dg = Channel(a, 8) - green, db = Channel(a, 0) - blue;
  return dr * dr + dg * dg + db * db;
}

constexpr int Nearest256(std::uint32_t rgb) {
  int best = kFirstCubeIndex, bestDistance = DistanceSquared(rgb, 0, 0, 0);
  const auto consider = [&](int index, int red, int green, int blue) {
    const int distance = DistanceSquared(rgb, red, green, blue);
    if (distance < bestDistance) {
      best = index;
      bestDistance = distance;
    }
  };
  for (int r = 0; r < kCubeSize; ++r)
    for (int g = 0; g < kCubeSize; ++g)
      for (int b = 0; b < kCubeSize; ++b)
        consider(kFirstCubeIndex + (r * kCubeSize + g) * kCubeSize + b,
                 kCubeLevels[static_cast<std::size_t>(r)], kCubeLevels[static_cast<std::size_t>(g)],
                 kCubeLevels[static_cast<std::size_t>(b)]);
  for (int step = 0; step < kGreySteps; ++step) {
    const int grey = kFirstGrey + step * kGreyStep;
    consider(kFirstGreyIndex + step, grey, grey, grey);
  }
  return best;
}

constexpr std::uint32_t PackedRgb(int vgaColour) {
  const pc::Rgb rgb = pc::TextPaletteRgb(vgaColour);
  return (std::uint32_t{rgb.red} << 16) | (std::uint32_t{rgb.green} << 8) | rgb.blue;
}

constexpr int AnsiOf(int vgaColour) {
  return kAnsiOfVga[static_cast<std::size_t>(vgaColour & kColourMask)] + (vgaColour & kBrightBit);
}

// The terminal's colour for each VGA colour at each depth that names colours by number, or
// 0xRRGGBB in direct colour: worked out from the palette when the program is compiled, so that
// drawing a cell looks its colours up instead of searching the 256-colour cube for them.
constexpr std::size_t kDepthCount = static_cast<std::size_t>(ColourDepth::kDirect) + 1;
constexpr auto kColourOfVga = [] {
  std::array<std::array<int, 2 * kBaseColours>, kDepthCount> table{};
  for (std::size_t vga = 0; vga < table[0].size(); ++vga) {
    const std::uint32_t rgb = PackedRgb(static_cast<int>(vga));
    table[static_cast<std::size_t>(ColourDepth::kDirect)][vga] = static_cast<int>(rgb);
    table[static_cast<std::size_t>(ColourDepth::k256)][vga] = Nearest256(rgb);
    table[static_cast<std::size_t>(ColourDepth::kSixteen)][vga] = AnsiOf(static_cast<int>(vga));
    table[static_cast<std::size_t>(ColourDepth::kEight)][vga] = AnsiOf(static_cast<int>(vga));
  }
  return table;
}();

constexpr int ColourOf(ColourDepth depth, int vgaColour) {
  return kColourOfVga[static_cast<std::size_t>(depth)]
                     [static_cast<std::size_t>(vgaColour) % pc::kTextPalette.size()];
}

// DECSCUSR: 1 blinking block, 3 blinking underline.
constexpr int kBlinkingBlock = 1;
constexpr int kBlinkingUnderline = 3;

constexpr int kMinimumColumns = pc::kDisplayColumns;
constexpr int kMinimumRows = pc::kDisplayRows;

}  // namespace

ColourDepth ColourDepthOf(const ColourSupport& support) {
  const bool noColour = support.noColor != nullptr && support.noColor[0] != '\0';
  if (noColour || !support.hasColours || support.colourCount < kBaseColours)
    return ColourDepth::kNone;
  const std::string_view colorTerm = support.colorTerm ? support.colorTerm : "";
  if (support.directFlag ||
      std::ranges::find(kDirectColourTerms, colorTerm) != kDirectColourTerms.end())
    return ColourDepth::kDirect;
  if (support.colourCount >= kFirstGreyIndex + kGreySteps) return ColourDepth::k256;
  return support.colourCount >= 2 * kBaseColours ? ColourDepth::kSixteen : ColourDepth::kEight;
}

std::uint32_t VgaRgb(int vgaColour) { return PackedRgb(vgaColour); }

int Nearest256Colour(std::uint32_t rgb) { return Nearest256(rgb); }

std::uint32_t Colour256Rgb(int index) {
  const auto rgb = [](int red, int green, int blue) {
    return static_cast<std::uint32_t>((red << 16) | (green << 8) | blue);
  };
  if (index >= kFirstGreyIndex) {
    const int grey = kFirstGrey + (index - kFirstGreyIndex) * kGreyStep;
    return rgb(grey, grey, grey);
  }
  const int cube = std::max(index - kFirstCubeIndex, 0);
  const auto level = [](int step) { return kCubeLevels[static_cast<std::size_t>(step)]; };
  return rgb(level(cube / (kCubeSize * kCubeSize)), level(cube / kCubeSize % kCubeSize),
             level(cube % kCubeSize));
}

int AnsiColourOf(int vgaColour) { return AnsiOf(vgaColour); }

CellStyle StyleOf(std::uint8_t attribute, ColourDepth depth) {
  int foreground = pc::ForegroundOf(attribute);
  const int background = pc::BackgroundOf(attribute);
  const bool fewColours = depth == ColourDepth::kEight || depth == ColourDepth::kSixteen;
  if (fewColours && foreground == kVgaWhite && background == kVgaLightGrey) foreground = kVgaBlack;
  CellStyle style;
  style.blink = pc::BlinksIn(attribute);
  switch (depth) {
    case ColourDepth::kDirect:
    case ColourDepth::k256:
    case ColourDepth::kSixteen:
      style.foreground = ColourOf(depth, foreground);
      style.background = ColourOf(depth, background);
      break;
    case ColourDepth::kEight:
      style.foreground = ColourOf(depth, foreground & kColourMask);
      style.background = ColourOf(depth, background);
      style.bold = (foreground & kBrightBit) != 0;
      break;
    case ColourDepth::kNone:
      style.bold = (foreground & kBrightBit) != 0;
      style.reverse = background != kVgaBlack;
      break;
  }
  return style;
}

CursorStyle CursorStyleOf(const pc::DisplayCursor& cursor) {
  if (!cursor.visible) return CursorStyle::kHidden;
  return cursor.startLine < kCellScanLines / 2 ? CursorStyle::kBlock : CursorStyle::kUnderline;
}

int CursorStyleParameter(CursorStyle style) {
  return style == CursorStyle::kBlock ? kBlinkingBlock : kBlinkingUnderline;
}

std::vector<NoticeLine> SizeNotice(int columns, int rows) {
  const std::array<std::string, 2> texts{
      "Runeloom needs a terminal of at least " + std::to_string(kMinimumColumns) + " x " +
          std::to_string(kMinimumRows) + ".",
      "This one is " + std::to_string(columns) + " x " + std::to_string(rows) + ".",
  };
  std::vector<NoticeLine> lines;
  const int firstRow = std::max(0, (rows - static_cast<int>(texts.size())) / 2);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const int row = firstRow + static_cast<int>(i);
    if (row >= rows || columns <= 0) break;
    const int length = static_cast<int>(texts[i].size());
    const int shown = std::min(length, columns);
    lines.push_back({row, (columns - shown) / 2, texts[i].substr(0, shown)});
  }
  return lines;
}

}  // namespace terminal
