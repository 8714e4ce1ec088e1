// How a text cell's attribute and the hardware cursor look in a terminal: the VGA colours as
// the terminal's colour numbers, and the cursor shape as a terminal cursor style. Pure
// functions, so they are tested without a terminal.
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
  kSixteen,  // 16 colours or more: every VGA colour as itself
};

ColourDepth ColourDepthOf(bool hasColours, int colourCount);

// The terminal colour number (ANSI order: black, red, green, yellow, blue, magenta, cyan,
// white; plus 8 for the bright ones) of a VGA colour index (black, blue, green, cyan, red,
// magenta, brown, light grey; plus 8 for the bright ones).
int AnsiColourOf(int vgaColour);

struct CellStyle {
  int foreground = 0;  // terminal colour numbers; unused at ColourDepth::kNone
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
