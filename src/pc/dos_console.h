// The console services of the system: the text screen as a teletype inside an output window,
// the current text attribute, and the keyboard with Ctrl+Break handling. Coordinates are
// 1-based, column first, as the program uses them.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc {

// Start-up: switches to mode 3 unless the mode in force is 0, 1, 2, 3 or 7, and records the
// mode (100h added when the screen has more than 25 rows).
void ConsoleStart();
std::uint16_t ConsoleRecordedMode();
// Sets a text mode and records it; the output window becomes the whole screen.
void ConsoleSetTextMode(std::uint8_t mode);
// Every cell of the window a space in the current attribute; cursor to its top left.
void ConsoleClearScreen();
// Ignored unless the corners lie on the screen in order; puts the cursor at the top left.
void ConsoleSetWindow(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom);
// Relative to the window; a position outside it is ignored.
void ConsoleGotoXY(std::uint8_t column, std::uint8_t row);
void ConsoleSetForeground(std::uint8_t colour);
void ConsoleSetBackground(std::uint8_t colour);
std::uint8_t ConsoleTextAttribute();
// Writes at the cursor in the current attribute, wrapping at the window's right edge and
// scrolling it at its bottom. CR, LF, BS and BEL act as controls.
void ConsoleWrite(std::string_view text);
void ConsoleWriteLineEnd();
// Whether a keystroke is waiting. When none is, the host gets the chance to refresh the
// display and supply input before the answer, so a polling program idles without spinning.
bool ConsoleKeyPressed();
// The next character; an extended key reads as 0, then its scan code.
std::uint8_t ConsoleReadKey();

}  // namespace pc
