// How a text cell's attribute and the hardware cursor look in a terminal: the VGA colours as
// the terminal's colour numbers or as the adapter's own colours, and the cursor shape as a
// terminal cursor style. Pure functions, so they are tested without a terminal. The terminal's
// own palette is never changed: its themes stay the user's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/display.h"

namespace terminal {

// What the terminal can show of colour.
enum class ColourDepth {
  kNone,     // no colours: bright as bold, a lit background as reverse video
  kEight,    // 8 colours: bright foregrounds as bold
  kSixteen,  // 16 colours: every VGA colour as the terminal's colour of that name
  k256,      // 256 colours: every VGA colour as its nearest in the colour cube and grey ramp
  kDirect,   // direct colour: the VGA's exact colours
};

// What the terminal and the user say about colour.
struct ColourSupport {
  bool hasColours = false;          // terminfo: colours can be set
  int colourCount = 0;              // terminfo colors
  bool directFlag = false;          // terminfo RGB or Tc: colours given as red, green, blue
  const char* colorTerm = nullptr;  // $COLORTERM: "truecolor" or "24bit" promise direct colour
  const char* noColor = nullptr;    // $NO_COLOR: set and not empty, the user wants no colour
};

ColourDepth ColourDepthOf(const ColourSupport& support);

// The VGA colour (0..15) as 0xRRGGBB, as the adapter's default palette shows it.
std::uint32_t VgaRgb(int vgaColour);
// The index (16..255) of the nearest colour in the 256-colour terminal's 6 x 6 x 6 cube and
// 24-step grey ramp; the 16 colours below are left out, as themes change them.
int Nearest256Colour(std::uint32_t rgb);
// The 0xRRGGBB of a colour of the 256-colour cube or grey ramp (16..255), as xterm defines them.
std::uint32_t Colour256Rgb(int index);

// The terminal colour number (ANSI order: black, red, green, yellow, blue, magenta, cyan,
// white; plus 8 for the bright ones) of a VGA colour index (black, blue, green, cyan, red,
// magenta, brown, light grey; plus 8 for the bright ones).
int AnsiColourOf(int vgaColour);

struct CellStyle {
  // Terminal colour numbers, or 0xRRGGBB at ColourDepth::kDirect; unused at ColourDepth::kNone.
  int foreground = 0;
  int background = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// An attribute byte as the adapter reads it in text mode with blinking enabled: bits 0-3 the
// foreground, bits 4-6 the background, bit 7 blink.
CellStyle StyleOf(std::uint8_t attribute, ColourDepth depth);

enum class CursorStyle { kHidden, kUnderline, kBlock };

// A shape that starts in the upper half of the 16-line cell covers most of it: a block, the
// overwrite cursor. One in the lower scan lines is the underline of insert mode.
CursorStyle CursorStyleOf(const pc::DisplayCursor& cursor);

// The DECSCUSR parameter (the terminfo Ss capability's argument) for a visible style: blinking,
// as the adapter's cursor blinks.
int CursorStyleParameter(CursorStyle style);

// Where the notice shown in a terminal smaller than the screen goes: each line centred,
// clipped to the width.
struct NoticeLine {
  int row;
  int column;
  std::string text;
};
std::vector<NoticeLine> SizeNotice(int columns, int rows);

}  // namespace terminal
