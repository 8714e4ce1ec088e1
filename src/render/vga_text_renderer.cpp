/*
 * Turns display state into pixels in two steps. ReadScreenLooks gathers each cell's CellLook
 * (glyph, attribute, blink and cursor coverage) together with the FrameFacts, and DrawCell paints
 * one look into the 720 x 400 buffer. RenderTextScreen runs both steps over every cell, while a
 * caller that keeps the looks can redraw only some cells. The blink clock maps time since a start
 * to a 70 Hz frame count, and from that to the phases and to the wait until the next phase change
 * that matters.
 */
#include "render/vga_text_renderer.h"

#include <algorithm>
#include <memory>

#include "pc/text_attribute.h"

namespace render {
namespace {

constexpr int kGlyphDots = pc::kGlyphWidth;
constexpr std::uint8_t kRightmostDot = 0x01;
constexpr int kLastScanLine = kCellHeight - 1;

using pc::Glyph;

// A glyph with no dots gives a blinking cell nothing to hide, so it cannot blink.
bool HasDots(const Glyph& glyph) {
  return std::any_of(glyph.begin(), glyph.end(), [](std::uint8_t row) { return row != 0; });
}

// This is the mask for the leftmost dot. Shifting it right by the dot number walks across the nine
// dots of CellLineDots, reaching the ninth dot at bit 0.
constexpr std::uint16_t kLeftmostCellDot = 1u << kGlyphDots;

// One scan line of one cell: nine pixels from one font byte.
void DrawCellLine(std::uint8_t code, std::uint8_t glyphLine, Argb foreground, Argb background,
                  Argb* out) {
  const std::uint16_t dots = CellLineDots(code, glyphLine);
  for (int dot = 0; dot < kCellWidth; ++dot)
    out[dot] = (dots & (kLeftmostCellDot >> dot)) ? foreground : background;
}

// Integer division floors, so a time maps to the frame that contains it. For example, 114285 µs *
// 70 / 1e6 = 7.99995 gives frame 7, and 114286 µs gives 8.00002, which is frame 8.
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

FrameFacts RenderTextScreen(const BlinkPhases& phases, std::span<Argb, kScreenPixels> pixels,
                            const PixelPalette& palette) {
  // The 2000 looks are held on the heap rather than on the stack.
  const auto looks = std::make_unique<ScreenLooks>();
  const FrameFacts facts = ReadScreenLooks(phases, *looks);
  for (int row = 0; row < pc::kDisplayRows; ++row)
    for (int column = 0; column < pc::kDisplayColumns; ++column)
      DrawCell(column, row, (*looks)[row * pc::kDisplayColumns + column], pixels, palette);
  return facts;
}

FrameFacts ReadScreenLooks(const BlinkPhases& phases, ScreenLooks& looks) {
  // The font is read once per frame and indexed by each cell's character.
  const pc::DisplayFont font = pc::ReadDisplayFont();
  FrameFacts facts;
  for (int row = 0; row < pc::kDisplayRows; ++row) {
    for (int column = 0; column < pc::kDisplayColumns; ++column) {
      const pc::DisplayCell cell = pc::ReadDisplayCell(column, row);
      CellLook& look = looks[row * pc::kDisplayColumns + column];
      look.glyph = font[cell.character];
      look.character = cell.character;
      look.attribute = cell.attribute;
      const int foreground = pc::ForegroundOf(cell.attribute);
      const int background = pc::BackgroundOf(cell.attribute);
      // A cell blinks only if hiding its foreground changes a pixel. Equal foreground and
      // background, or a blank glyph, look the same in both phases and so do not set
      // blinkingCells.
      look.blinks = pc::BlinksIn(cell.attribute) && foreground != background && HasDots(look.glyph);
      look.foregroundHidden = look.blinks && !phases.charactersShown;
      // These fields are reset on every cell because TrackedFrame reuses the array, and a stale
      // cursor would break both drawing and the look comparison.
      look.cursorDrawn = false;
      look.cursorStart = look.cursorEnd = 0;
      facts.blinkingCells |= look.blinks;
    }
  }
  // The cursor is applied after all cells so that it overrides the reset above.
  const pc::DisplayCursor cursor = pc::ReadDisplayCursor();
  // Visibility is reported whatever the phase, so the blink clock keeps scheduling frames through
  // the cursor's off phase.
  facts.cursorVisible = cursor.visible;
  if (cursor.visible && phases.cursorShown) {
    CellLook& look = looks[cursor.row * pc::kDisplayColumns + cursor.column];
    look.cursorDrawn = true;
    look.cursorStart = cursor.startLine;
    look.cursorEnd = static_cast<std::uint8_t>(std::min<int>(cursor.endLine, kLastScanLine));
  }
  return facts;
}

// The cursor is drawn over scan lines of all nine dots in the cell's foreground colour, even
// in the blink phase that hides the foreground.
void DrawCell(int column, int row, const CellLook& look, std::span<Argb, kScreenPixels> pixels,
              const PixelPalette& palette) {
  const Argb background = palette[static_cast<std::size_t>(pc::BackgroundOf(look.attribute))];
  const Argb shownForeground = palette[static_cast<std::size_t>(pc::ForegroundOf(look.attribute))];
  // In the hiding phase, foreground dots are drawn in the background colour, leaving only the
  // background.
  const Argb foreground = look.foregroundHidden ? background : shownForeground;
  Argb* topLeft = pixels.data() + (row * kCellHeight) * kScreenWidth + column * kCellWidth;
  for (int line = 0; line < kCellHeight; ++line) {
    Argb* out = topLeft + line * kScreenWidth;
    // The cursor lines are filled with shownForeground rather than foreground, so they stay
    // visible when a blinking cell's characters are hidden.
    if (look.cursorDrawn && line >= look.cursorStart && line <= look.cursorEnd)
      std::fill_n(out, kCellWidth, shownForeground);
    else
      DrawCellLine(look.character, look.glyph[line], foreground, background, out);
  }
}

BlinkPhases BlinkPhasesAt(std::chrono::microseconds sinceStart) {
  const std::int64_t frame = FrameAt(sinceStart);
  // At frame 24, 24 / 16 = 1 is odd, so characters are hidden, and 24 / 8 = 3 is odd, so the
  // cursor is hidden too.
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
  // At 0 µs with the cursor visible, frame 0 gives (0 / 8 + 1) * 8 = 8, whose start is 114286 µs.
  const std::int64_t nextChange = (FrameAt(sinceStart) / framesPerPhase + 1) * framesPerPhase;
  // The wait is always positive. Because FrameStart rounds up by less than one frame, the instant
  // sinceStart + wait already falls in the change frame, and the instant one microsecond earlier
  // does not.
  return FrameStart(nextChange) - sinceStart;
}

bool BlinkChangeShows(const FrameFacts& facts, const BlinkPhases& before,
                      const BlinkPhases& after) {
  // A phase flip matters only for what the frame holds: blinking cells for the character phase, a
  // drawn cursor for the cursor phase.
  return (facts.blinkingCells && before.charactersShown != after.charactersShown) ||
         (facts.cursorVisible && before.cursorShown != after.cursorShown);
}

}  // namespace render
