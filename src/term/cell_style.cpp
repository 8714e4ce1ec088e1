#include "term/cell_style.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "pc/glyph.h"

namespace terminal {
namespace {

constexpr int kBaseColours = 8;
constexpr int kBrightBit = 0x08;
constexpr int kColourMask = 0x07;
constexpr std::uint8_t kForegroundMask = 0x0F;
constexpr int kBackgroundShift = 4;
constexpr std::uint8_t kBackgroundMask = 0x07;
constexpr std::uint8_t kBlinkBit = 0x80;
constexpr int kVgaBlack = 0;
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

// Row i: VGA colour i in the adapter's default palette (6-bit DAC values 0, 21, 42, 63).
constexpr auto kVgaRgb = std::to_array<std::uint32_t>({
    /*  0 black         */ 0x000000,
    /*  1 blue          */ 0x0000AA,
    /*  2 green         */ 0x00AA00,
    /*  3 cyan          */ 0x00AAAA,
    /*  4 red           */ 0xAA0000,
    /*  5 magenta       */ 0xAA00AA,
    /*  6 brown         */ 0xAA5500,
    /*  7 light grey    */ 0xAAAAAA,
    /*  8 dark grey     */ 0x555555,
    /*  9 light blue    */ 0x5555FF,
    /* 10 light green   */ 0x55FF55,
    /* 11 light cyan    */ 0x55FFFF,
    /* 12 light red     */ 0xFF5555,
    /* 13 light magenta */ 0xFF55FF,
    /* 14 yellow        */ 0xFFFF55,
    /* 15 white         */ 0xFFFFFF,
});
static_assert(kVgaRgb.size() == 2 * kBaseColours);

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
constexpr int kVgaLightGrey = 7;
constexpr int kVgaWhite = 15;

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
    const std::uint32_t rgb = kVgaRgb[vga];
    table[static_cast<std::size_t>(ColourDepth::kDirect)][vga] = static_cast<int>(rgb);
    table[static_cast<std::size_t>(ColourDepth::k256)][vga] = Nearest256(rgb);
    table[static_cast<std::size_t>(ColourDepth::kSixteen)][vga] = AnsiOf(static_cast<int>(vga));
    table[static_cast<std::size_t>(ColourDepth::kEight)][vga] = AnsiOf(static_cast<int>(vga));
  }
  return table;
}();

constexpr int ColourOf(ColourDepth depth, int vgaColour) {
  return kColourOfVga[static_cast<std::size_t>(depth)][static_cast<std::size_t>(vgaColour & 0x0F)];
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

std::uint32_t VgaRgb(int vgaColour) { return kVgaRgb[static_cast<std::size_t>(vgaColour & 0x0F)]; }

int Nearest256Colour(std::uint32_t rgb) { return Nearest256(rgb); }

int AnsiColourOf(int vgaColour) { return AnsiOf(vgaColour); }

CellStyle StyleOf(std::uint8_t attribute, ColourDepth depth) {
  int foreground = attribute & kForegroundMask;
  const int background = (attribute >> kBackgroundShift) & kBackgroundMask;
  const bool fewColours = depth == ColourDepth::kEight || depth == ColourDepth::kSixteen;
  if (fewColours && foreground == kVgaWhite && background == kVgaLightGrey) foreground = kVgaBlack;
  CellStyle style;
  style.blink = (attribute & kBlinkBit) != 0;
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
