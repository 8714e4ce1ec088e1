// The one-line input field: a text edited in place on one row of the 80 x 25 screen.
#pragma once

#include <cstdint>

#include "common/short_string.h"

// Runs a text field of width cells at (column, row), 1-based, holding text. The text shows
// highlighted (black on light grey) and preselected until the first editing key: a typed
// character then replaces it, Backspace or Delete empties it. Enter ends with true, Esc with
// false; text keeps the edits either way. A width above 80 counts as 80; every store into text
// is cut to capacity, the most characters the caller's string holds. The caller keeps the field
// on the screen (column + width - 1 <= 80) and capacity >= width, with the console's output
// window the whole screen. The cells under the field are restored where the text shrinks, not
// at the end: the text stays on screen as last drawn.
bool EditLine(std::uint8_t column, std::uint8_t row, std::uint8_t width, ShortString& text,
              std::uint16_t capacity);
