// The picture a VGA adapter sends to the monitor in text mode 3, computed from the machine's
// display state alone: 80 x 25 cells of 9 x 16 dots, 720 x 400 pixels. Nothing here knows SDL,
// so tests can check every pixel without a window.
//
// What the adapter does, and what this renderer copies:
// - Each cell is 9 dots wide and 16 scan lines high. Dots 1..8 come from the cell character's
//   glyph in font plane 2 (one byte per scan line, bit 7 leftmost), so a glyph rewritten in font
//   memory shows in every cell holding that character at the next frame.
// - The ninth dot: with Line Graphics Enable set (attribute mode control bit 2, set by the mode 3
//   mode set) the adapter repeats dot 8 for character codes C0h..DFh, the box-drawing range, so
//   horizontal lines join across cells; for every other code the ninth dot is background.
// - Attribute byte: bits 0..3 foreground, bits 4..6 background, bit 7 blink (with blinking
//   enabled, attribute mode control bit 3, also set by mode 3). A blinking cell shows its
//   foreground for 16 frames, then draws foreground dots in the background colour for 16: a
//   32-frame period at the 70 Hz frame rate of mode 3, about 2.2 Hz.
// - The hardware cursor is drawn over scan lines start..end of its cell, across all nine dots, in
//   the cell's foreground colour, on for 8 frames and off for 8: a 16-frame period, about 4.4 Hz.
//   A disabled cursor, or a start line below the end line or past the last scan line, draws
//   nothing (pc::DisplayCursor::visible tells which).
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "pc/display.h"
#include "pc/text_mode.h"
#include "pc/text_palette.h"

namespace render {

// Mode 3's geometry (pc/text_mode.h), under the names the front ends draw with.
inline constexpr int kCellWidth = pc::kCellWidth;
inline constexpr int kCellHeight = pc::kCellHeight;
inline constexpr int kScreenWidth = pc::kScreenWidth;
inline constexpr int kScreenHeight = pc::kScreenHeight;
inline constexpr int kScreenPixels = kScreenWidth * kScreenHeight;

// One pixel as 0xAARRGGBB (SDL_PIXELFORMAT_ARGB8888), alpha always opaque.
using Argb = std::uint32_t;

// A colour of the text palette (pc/text_palette.h) as a pixel.
constexpr Argb ArgbOf(const pc::Rgb& colour) {
  constexpr Argb kOpaque = 0xFF000000u;
  return kOpaque | (Argb{colour.red} << 16) | (Argb{colour.green} << 8) | Argb{colour.blue};
}
constexpr Argb PaletteArgb(int colour) { return ArgbOf(pc::TextPaletteRgb(colour)); }

// The text palette's 16 colours as the 32-bit pixels of a frame, by colour number. A frame is
// drawn straight in the pixel format its front end hands on (a web page's canvas takes another
// byte order), rather than converted pixel by pixel afterwards.
using PixelPalette = std::array<std::uint32_t, pc::kTextPalette.size()>;
template <typename PixelOf>
constexpr PixelPalette MakePixelPalette(PixelOf pixelOf) {
  PixelPalette palette{};
  for (std::size_t colour = 0; colour < palette.size(); ++colour)
    palette[colour] = pixelOf(pc::kTextPalette[colour]);
  return palette;
}
inline constexpr PixelPalette kArgbPalette = MakePixelPalette(ArgbOf);

// The nine dots of one scan line of a cell holding the code, bit 8 the leftmost: the glyph's
// eight dots, then the ninth, which repeats the eighth for the line-graphics codes C0h..DFh and
// is background for every other code.
std::uint16_t CellLineDots(std::uint8_t code, std::uint8_t glyphLine);

// Which half of each blink period the frame falls in.
struct BlinkPhases {
  bool charactersShown = true;  // blinking cells show their foreground
  bool cursorShown = true;      // the cursor is drawn
  friend bool operator==(const BlinkPhases&, const BlinkPhases&) = default;
};

// What a rendered frame depends on besides display memory, so a caller knows whether a change
// of blink phase needs a new frame.
struct FrameFacts {
  bool blinkingCells = false;  // some cell has attribute bit 7 and a foreground dot to hide
  bool cursorVisible = false;  // the cursor shape draws something
};

// Draws the whole screen from pc::ReadDisplayCell, pc::ReadDisplayGlyph and
// pc::ReadDisplayCursor into pixels, row by row, kScreenWidth pixels per row, in the palette's
// pixel format.
FrameFacts RenderTextScreen(const BlinkPhases& phases, std::span<Argb, kScreenPixels> pixels,
                            const PixelPalette& palette = kArgbPalette);

inline constexpr int kScreenCells = pc::kDisplayColumns * pc::kDisplayRows;

// Everything one cell's 9 x 16 pixels depend on: cells with equal looks are drawn alike, so a
// front end that keeps the looks it drew redraws only the cells whose look changed.
struct CellLook {
  pc::Glyph glyph{};
  std::uint8_t character = 0;
  std::uint8_t attribute = 0;
  bool blinks = false;            // looks different in the other character blink phase
  bool foregroundHidden = false;  // blinks, in the phase that hides its foreground
  bool cursorDrawn = false;       // the cursor covers scan lines cursorStart..cursorEnd
  std::uint8_t cursorStart = 0;
  std::uint8_t cursorEnd = 0;
  friend bool operator==(const CellLook&, const CellLook&) = default;
};
using ScreenLooks = std::array<CellLook, kScreenCells>;

// The look of every cell, row by row, in these phases, and the facts of the frame they make.
FrameFacts ReadScreenLooks(const BlinkPhases& phases, ScreenLooks& looks);
// Draws one cell (0-based column and row) as its look says.
void DrawCell(int column, int row, const CellLook& look, std::span<Argb, kScreenPixels> pixels,
              const PixelPalette& palette = kArgbPalette);

// The blink timing of mode 3, counted in frames of its 70 Hz refresh from a start time.
inline constexpr int kFramesPerSecond = 70;
inline constexpr int kCursorFramesPerPhase = 8;      // 16-frame period
inline constexpr int kCharacterFramesPerPhase = 16;  // 32-frame period

BlinkPhases BlinkPhasesAt(std::chrono::microseconds sinceStart);
// The time from sinceStart to the next change of the phases that matter for a frame with
// these facts; nothing when no phase matters.
std::optional<std::chrono::microseconds> UntilNextBlinkChange(std::chrono::microseconds sinceStart,
                                                              const FrameFacts& facts);
// Whether a frame with these facts, drawn with phases "before", looks different with "after".
bool BlinkChangeShows(const FrameFacts& facts, const BlinkPhases& before, const BlinkPhases& after);

}  // namespace render
