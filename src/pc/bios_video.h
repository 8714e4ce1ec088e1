// Video services of the BIOS (interrupt 10h) for display page 0: mode set, cursor shape and
// position, scrolling and character output. They keep their state where the BIOS keeps it,
// in the BIOS data area and the CRT controller.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc {

struct CursorReport {
  std::uint8_t startLine;  // CH
  std::uint8_t endLine;    // CL
  std::uint8_t row;        // DH, 0-based
  std::uint8_t column;     // DL, 0-based
};

inline constexpr std::uint16_t kColourTextSegment = 0xB800;
inline constexpr std::uint16_t kMonoTextSegment = 0xB000;

// Function 00h. Text modes only: 80 x 25 cells, screen cleared to spaces in 07h, the standard
// font loaded into plane 2, the cursor at the top left in the underline shape.
void BiosSetVideoMode(std::uint8_t mode);
// Function 01h: CH start scan line (bit 5 hides the cursor), CL end scan line.
void BiosSetCursorType(std::uint8_t startLine, std::uint8_t endLine);
// Function 02h, page 0.
void BiosSetCursorPosition(std::uint8_t row, std::uint8_t column);
// Function 03h, page 0.
CursorReport BiosReadCursor();
// Function 06h: scrolls rows top..bottom of columns left..right up by the given number of
// lines, the new lines blank in the given attribute (0-based, inclusive). 0 lines, or more than
// the window has, blanks the whole window.
void BiosScrollUp(std::uint8_t lines, std::uint8_t top, std::uint8_t left, std::uint8_t bottom,
                  std::uint8_t right, std::uint8_t attribute);
// Function 09h with a count of 1: character and attribute at the cursor, cursor not moved.
void BiosWriteCharacterAttribute(std::uint8_t character, std::uint8_t attribute);
// Function 13h, write mode 0, page 0: the characters in consecutive cells from row, column,
// all in one attribute, as they are (no control characters acted on), the cursor not moved.
// The caller keeps the string within the row.
void BiosWriteString(std::uint8_t row, std::uint8_t column, std::string_view text,
                     std::uint8_t attribute);

// The segment of the screen memory of the mode in force.
std::uint16_t BiosTextSegment();
std::uint8_t BiosScreenColumns();

}  // namespace pc
