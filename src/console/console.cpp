#include "console/console.h"

#include <array>
#include <span>

#include "pc/bios_data_area.h"
#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/dos_console.h"
#include "pc/machine.h"
#include "pc/text_attribute.h"
#include "pc/text_mode.h"

std::uint16_t ScreenSegment = pc::kColourTextSegment;
std::uint16_t SavedCursorShape = 0;

namespace {

constexpr std::uint8_t kDirectWriteColumn = 100;
constexpr std::uint16_t kModeMonochrome = 7;
constexpr std::uint16_t kMode40Columns = 1;
constexpr std::uint16_t kMode40Columns50Rows = 0x101;
constexpr std::uint8_t kHiddenStart = 0x10, kHiddenEnd = 0x00;
constexpr std::uint8_t kOverwriteStart = 0x00, kOverwriteEnd = 0x04;

// The row width follows the recorded mode, read afresh by every call of the console.
std::uint16_t RowWidth() {
  const std::uint16_t mode = pc::ConsoleRecordedMode();
  return (mode == kMode40Columns || mode == kMode40Columns50Rows) ? 40 : pc::kTextColumns;
}

std::uint16_t CellOffset(std::uint8_t column, std::uint8_t row, std::uint16_t width) {
  return static_cast<std::uint16_t>(((row - 1) * width + (column - 1)) * 2);
}

// A cell is one word of memory: the character at the even address (the word's low byte), the
// attribute after it. A row of the rectangle is read whole, changed and written back whole: its
// cells are distinct words, so that is what changing them one by one leaves.
template <typename Change>
void FillRect(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
              Change change) {
  if (top > bottom || left > right) return;
  const std::uint16_t width = RowWidth();  // nothing in the fill changes the mode
  std::array<std::uint16_t, 256> buffer;   // columns left..right of one row
  const std::span<std::uint16_t> cells(buffer.data(), std::size_t{right} - left + 1);
  for (std::uint8_t row = top;; ++row) {
    const std::uint16_t at = CellOffset(left, row, width);
    pc::ReadMemoryWords(ScreenSegment, at, cells);
    for (std::uint16_t& cell : cells) {
      const auto [character, attribute] =
          change(static_cast<std::uint8_t>(cell & 0xFF), static_cast<std::uint8_t>(cell >> 8));
      cell = static_cast<std::uint16_t>(character | attribute << 8);
    }
    pc::WriteMemoryWords(ScreenSegment, at, cells);
    if (row == bottom) break;
  }
}

struct CellValue {
  std::uint8_t character, attribute;
};

}  // namespace

void InitConsole() {
  ScreenSegment =
      pc::ConsoleRecordedMode() == kModeMonochrome ? pc::kMonoTextSegment : pc::kColourTextSegment;
  const pc::CursorReport cursor = pc::BiosReadCursor();
  SavedCursorShape = static_cast<std::uint16_t>((cursor.startLine << 8) | cursor.endLine);
}

void SetTextColors(std::uint8_t foreground, std::uint8_t background) {
  pc::ConsoleSetForeground(foreground);
  pc::ConsoleSetBackground(background);
}

void WriteAt(std::uint8_t column, std::uint8_t row, const ShortString& text) {
  const ShortString copy = text;
  if (column < kDirectWriteColumn) {
    pc::ConsoleGotoXY(column, row);
    pc::ConsoleWrite(copy.View());
    return;
  }
  const auto start = static_cast<std::uint8_t>(column - kDirectWriteColumn);
  const std::uint8_t attribute = pc::ConsoleTextAttribute();
  for (std::size_t i = 0; i < copy.Length(); ++i) {
    WriteCell(static_cast<std::uint8_t>(start + i), row, copy.At(i + 1), attribute);
  }
}

// The character high, the attribute low.
std::uint16_t ReadCell(std::uint8_t column, std::uint8_t row) {
  const std::uint16_t cell = pc::ReadMemoryWord(ScreenSegment, CellOffset(column, row, RowWidth()));
  return static_cast<std::uint16_t>((cell << 8) | (cell >> 8));
}

void WriteCell(std::uint8_t column, std::uint8_t row, std::uint8_t character,
               std::uint8_t attribute) {
  pc::WriteMemoryWord(ScreenSegment, CellOffset(column, row, RowWidth()),
                      static_cast<std::uint16_t>(character | attribute << 8));
}

void FillRectChar(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
                  std::uint8_t character) {
  FillRect(left, top, right, bottom, [character](std::uint8_t, std::uint8_t attribute) {
    return CellValue{character, attribute};
  });
}

void FillRectForeground(std::uint8_t left, std::uint8_t top, std::uint8_t right,
                        std::uint8_t bottom, std::uint8_t colour) {
  FillRect(left, top, right, bottom, [colour](std::uint8_t character, std::uint8_t attribute) {
    return CellValue{character,
                     static_cast<std::uint8_t>((attribute & ~pc::kForegroundMask) | colour)};
  });
}

// Background colours 8..15 set the blink bit too: the colour lands in bits 4..7.
void FillRectBackground(std::uint8_t left, std::uint8_t top, std::uint8_t right,
                        std::uint8_t bottom, std::uint8_t colour) {
  FillRect(left, top, right, bottom, [colour](std::uint8_t character, std::uint8_t attribute) {
    return CellValue{character,
                     static_cast<std::uint8_t>(((colour << pc::kBackgroundShift) & 0xFF) |
                                               (attribute & pc::kForegroundMask))};
  });
}

void HideCursor() { pc::BiosSetCursorType(kHiddenStart, kHiddenEnd); }

void RestoreCursor() {
  pc::BiosSetCursorType(static_cast<std::uint8_t>(SavedCursorShape >> 8),
                        static_cast<std::uint8_t>(SavedCursorShape & 0xFF));
}

void OverwriteCursor() { pc::BiosSetCursorType(kOverwriteStart, kOverwriteEnd); }

// Drains through the console (an extended key reads as two parts), then empties the BIOS
// buffer by pointing head and tail at its first slot: only their low bytes are written.
void FlushKeyboard() {
  while (pc::ConsoleKeyPressed()) pc::ConsoleReadKey();
  pc::WriteMemoryByte(pc::kBiosDataSegment, pc::bda::kKeyboardHead,
                      static_cast<std::uint8_t>(pc::bda::kKeyboardBufferFirst));
  pc::WriteMemoryByte(pc::kBiosDataSegment, pc::bda::kKeyboardTail,
                      static_cast<std::uint8_t>(pc::bda::kKeyboardBufferFirst));
}

bool ShiftPressed(bool& rightShift, bool& leftShift) {
  const std::uint8_t flags = pc::BiosReadShiftStatus() & 0xFF;
  rightShift = flags & pc::bda::kRightShift;
  leftShift = flags & pc::bda::kLeftShift;
  return rightShift || leftShift;
}

std::uint16_t ReadKeyCode() {
  if (!pc::ConsoleKeyPressed()) return 0;
  return pc::BiosReadKeystroke();
}

void SetTextMode3() { pc::ConsoleSetTextMode(3); }
void ClearScreen() { pc::ConsoleClearScreen(); }
void SetOutputWindow(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom) {
  pc::ConsoleSetWindow(left, top, right, bottom);
}
void GotoPosition(std::uint8_t column, std::uint8_t row) { pc::ConsoleGotoXY(column, row); }
void WriteText(const ShortString& text) { pc::ConsoleWrite(text.View()); }
void WriteLineEnd() { pc::ConsoleWriteLineEnd(); }
bool KeyWaiting() { return pc::ConsoleKeyPressed(); }
