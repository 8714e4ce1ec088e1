#include "render/vga_text_renderer.h"

#include <algorithm>

#include "pc/text_attribute.h"

namespace render {
namespace {

constexpr int kGlyphDots = pc::kGlyphWidth;
constexpr std::uint8_t kRightmostDot = 0x01;
constexpr int kLastScanLine = kCellHeight - 1;

using pc::Glyph;

bool HasDots(const Glyph& glyph) {
  return std::any_of(glyph.begin(), glyph.end(), [](std::uint8_t row) { return row != 0; });
}

constexpr std::uint16_t kLeftmostCellDot = 1u << kGlyphDots;

// One scan line of one cell: nine pixels from one font byte.
void DrawCellLine(std::uint8_t code, std::uint8_t glyphLine, Argb foreground, Argb background,
                  Argb* out) {
  const std::uint16_t dots = CellLineDots(code, glyphLine);
  for (int dot = 0; dot < kCellWidth; ++dot)
    out[dot] = (dots & (kLeftmostCellDot >> dot)) ? foreground : background;
}

// Returns whether the cell would look different in the other character blink phase.
bool DrawCell(int column, int row, const pc::DisplayFont& font, const BlinkPhases& phases,
              std::span<Argb, kScreenPixels> pixels) {
  const pc::DisplayCell cell = pc::ReadDisplayCell(column, row);
  const Glyph& glyph = font[cell.character];
  const int foregroundColour = pc::ForegroundOf(cell.attribute);
  const int backgroundColour = pc::BackgroundOf(cell.attribute);
  const bool blinks =
      pc::BlinksIn(cell.attribute) && foregroundColour != backgroundColour && HasDots(glyph);
  const Argb background = PaletteArgb(backgroundColour);
  const Argb foreground =
      (blinks && !phases.charactersShown) ? background : PaletteArgb(foregroundColour);
  Argb* topLeft = pixels.data() + (row * kCellHeight) * kScreenWidth + column * kCellWidth;
  for (int line = 0; line < kCellHeight; ++line)
    DrawCellLine(cell.character, glyph[line], foreground, background,
                 topLeft + line * kScreenWidth);
  return blinks;
}

void DrawCursor(const pc::DisplayCursor& cursor, std::span<Argb, kScreenPixels> pixels) {
  const pc::DisplayCell cell = pc::ReadDisplayCell(cursor.column, cursor.row);
  const Argb colour = PaletteArgb(pc::ForegroundOf(cell.attribute));
  const int lastLine = std::min<int>(cursor.endLine, kLastScanLine);
  Argb* topLeft =
      pixels.data() + (cursor.row * kCellHeight) * kScreenWidth + cursor.column * kCellWidth;
  for (int line = cursor.startLine; line <= lastLine; ++line)
    std::fill_n(topLeft + line * kScreenWidth, kCellWidth, colour);
}

std::int64_t FrameAt(std::chrono::microseconds sinceStart) {
  constexpr std::int64_t kMicrosecondsPerSecond = 1'000'000;
  return sinceStart.count() * kFramesPerSecond / kMicrosecondsPerSecond;
}

// The first instant of a frame, rounded up to whole microseconds.
std::chrono::microseconds FrameStart(std::int64_t frame) {
  constexpr std::int64_t kMicrosecondsPerSecond = 1'000'000;
  return std::chrono::microseconds((frame * kMicrosecondsPerSecond + kFramesPerSecond - 1) /
                                   kFramesPerSecond);
}

}  // namespace

std::uint16_t CellLineDots(std::uint8_t code, std::uint8_t glyphLine) {
  const bool ninth = pc::RepeatsEighthDot(code) && (glyphLine & kRightmostDot);
  return static_cast<std::uint16_t>((glyphLine << 1) | (ninth ? 1 : 0));
}

FrameFacts RenderTextScreen(const BlinkPhases& phases, std::span<Argb, kScreenPixels> pixels) {
  const pc::DisplayFont font = pc::ReadDisplayFont();
  FrameFacts facts;
  for (int row = 0; row < pc::kDisplayRows; ++row)
    for (int column = 0; column < pc::kDisplayColumns; ++column)
      facts.blinkingCells |= DrawCell(column, row, font, phases, pixels);
  const pc::DisplayCursor cursor = pc::ReadDisplayCursor();
  facts.cursorVisible = cursor.visible;
  if (cursor.visible && phases.cursorShown) DrawCursor(cursor, pixels);
  return facts;
}

BlinkPhases BlinkPhasesAt(std::chrono::microseconds sinceStart) {
  const std::int64_t frame = FrameAt(sinceStart);
  return {(frame / kCharacterFramesPerPhase) % 2 == 0, (frame / kCursorFramesPerPhase) % 2 == 0};
}

std::optional<std::chrono::microseconds> UntilNextBlinkChange(std::chrono::microseconds sinceStart,
                                                              const FrameFacts& facts) {
  int framesPerPhase;
  if (facts.cursorVisible) {
    framesPerPhase = kCursorFramesPerPhase;  // also divides the character phase
  } else if (facts.blinkingCells) {
    framesPerPhase = kCharacterFramesPerPhase;
  } else {
    return std::nullopt;
  }
  const std::int64_t nextChange = (FrameAt(sinceStart) / framesPerPhase + 1) * framesPerPhase;
  return FrameStart(nextChange) - sinceStart;
}

bool BlinkChangeShows(const FrameFacts& facts, const BlinkPhases& before,
                      const BlinkPhases& after) {
  return (facts.blinkingCells && before.charactersShown != after.charactersShown) ||
         (facts.cursorVisible && before.cursorShown != after.cursorShown);
}

}  // namespace render
