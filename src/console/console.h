// Console access: the program's own thin layer over the text screen, the hardware cursor and
// the keyboard, and over the console services it passes on to the editor. Columns and rows
// count from 1, column first; no operation checks its coordinates.
#pragma once

#include <array>
#include <cstdint>

#include "common/short_string.h"
#include "pc/glyph.h"

// Chosen by InitConsole: B000h when the mode recorded at start-up is 7, else B800h.
extern std::uint16_t ScreenSegment;
// The cursor shape at start-up: start scan line high, end scan line low.
extern std::uint16_t SavedCursorShape;

void InitConsole();
void SetTextColors(std::uint8_t foreground, std::uint8_t background);
// Column below 100: through the console at (column, row). Column 100 or more: straight into
// the cells from column - 100 on, in the current text attribute; no cursor move, no scroll.
void WriteAt(std::uint8_t column, std::uint8_t row, const ShortString& text);
// Character in the high byte, attribute in the low byte.
std::uint16_t ReadCell(std::uint8_t column, std::uint8_t row);
void WriteCell(std::uint8_t column, std::uint8_t row, std::uint8_t character,
               std::uint8_t attribute);
void FillRectChar(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
                  std::uint8_t character);
void FillRectForeground(std::uint8_t left, std::uint8_t top, std::uint8_t right,
                        std::uint8_t bottom, std::uint8_t colour);
void FillRectBackground(std::uint8_t left, std::uint8_t top, std::uint8_t right,
                        std::uint8_t bottom, std::uint8_t colour);
void HideCursor();
void RestoreCursor();
void OverwriteCursor();
void FlushKeyboard();
bool ShiftPressed(bool& rightShift, bool& leftShift);
// The next key code (scan code high, character low), or 0 at once when none is waiting.
std::uint16_t ReadKeyCode();

// Copies the 16 rows of one glyph between the adapter's font memory and buffer: direction 1
// from the font into the buffer, any other value from the buffer into the font.
void TransferGlyph(std::uint8_t code, pc::Glyph& buffer, std::uint8_t direction);

// The console services, for the editor and the input field.
void SetTextMode3();
void ClearScreen();
void SetOutputWindow(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom);
void GotoPosition(std::uint8_t column, std::uint8_t row);
void WriteText(const ShortString& text);
void WriteLineEnd();
bool KeyWaiting();
