#include "term/cell_style.h"

#include <algorithm>
#include <array>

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

// DECSCUSR: 1 blinking block, 3 blinking underline.
constexpr int kBlinkingBlock = 1;
constexpr int kBlinkingUnderline = 3;

constexpr int kMinimumColumns = pc::kDisplayColumns;
constexpr int kMinimumRows = pc::kDisplayRows;

}  // namespace

ColourDepth ColourDepthOf(bool hasColours, int colourCount) {
  if (!hasColours || colourCount < kBaseColours) return ColourDepth::kNone;
  return colourCount >= 2 * kBaseColours ? ColourDepth::kSixteen : ColourDepth::kEight;
}

int AnsiColourOf(int vgaColour) {
  return kAnsiOfVga[vgaColour & kColourMask] + (vgaColour & kBrightBit);
}

CellStyle StyleOf(std::uint8_t attribute, ColourDepth depth) {
  const int foreground = attribute & kForegroundMask;
  const int background = (attribute >> kBackgroundShift) & kBackgroundMask;
  CellStyle style;
  style.blink = (attribute & kBlinkBit) != 0;
  switch (depth) {
    case ColourDepth::kSixteen:
      style.foreground = AnsiColourOf(foreground);
      style.background = AnsiColourOf(background);
      break;
    case ColourDepth::kEight:
      style.foreground = AnsiColourOf(foreground & kColourMask);
      style.background = AnsiColourOf(background);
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
