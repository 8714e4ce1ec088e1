/*
 * Implements the console services on top of the BIOS video and keyboard calls, keeping the window,
 * text attribute, recorded mode and a held scan code in the machine's console state. Writes split
 * text into runs of printable characters, each put down with one BIOS string write up to the
 * window's right edge, and control characters that move the cursor or scroll the window. Each
 * write and key read first acts on a pending Ctrl+Break: it empties the keyboard, prints "^C" and
 * a line end, and ends the program. A key read returns an extended key as 0 and keeps its scan
 * code for the next read.
 */
#include "pc/dos_console.h"

#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/machine.h"
#include "pc/program_end.h"
#include "pc/text_attribute.h"
#include "pc/text_mode.h"

namespace pc {
namespace {

constexpr std::uint8_t kCarriageReturn = 0x0D;
constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kBell = 0x07;
constexpr int kBreakExitCode = 255;
constexpr auto kIdleWait = std::chrono::milliseconds(50);

ConsoleState& Console() { return TheMachine().console; }

// Empties the host's queue and the BIOS ring buffer (head and tail both set to the buffer's start,
// which reads as empty), and drops a half-read extended key, so no key typed before the break is
// read after it.
void DiscardAllKeystrokes() {
  Machine& m = TheMachine();
  m.hostKeystrokes.clear();
  WriteMemoryWord(kBiosDataSegment, bda::kKeyboardHead, bda::kKeyboardBufferFirst);
  WriteMemoryWord(kBiosDataSegment, bda::kKeyboardTail, bda::kKeyboardBufferFirst);
  m.console.pendingScanCode.reset();
}

// Declared ahead because CheckBreak writes its "^C" through it.
void WriteCharacters(std::string_view text);

// Ctrl+Break is acted on at the console's next write or key read.
void CheckBreak() {
  Machine& m = TheMachine();
  if (!m.breakPending) return;
  // Cleared before anything else, because EndProgram leaves by throwing; cleared later, the flag
  // would stay set and end the next call too.
  m.breakPending = false;
  DiscardAllKeystrokes();
  WriteCharacters("^C\r\n");
  EndProgram(kBreakExitCode);
}

// The column is left where it is, so LF alone keeps it. At the window's bottom the window's rows
// scroll up by one, and the new bottom row is blanked in the current attribute.
void NewLine() {
  ConsoleState& c = Console();
  const CursorReport cursor = BiosReadCursor();
  if (cursor.row < c.windowBottom) {
    BiosSetCursorPosition(static_cast<std::uint8_t>(cursor.row + 1), cursor.column);
  } else {
    BiosScrollUp(1, c.windowTop, c.windowLeft, c.windowBottom, c.windowRight, c.textAttribute);
  }
}

bool IsControl(std::uint8_t byte) {
  return byte == kCarriageReturn || byte == kLineFeed || byte == kBackspace || byte == kBell;
}

// Characters up to the window's right edge, written at once and the cursor moved once, as
// writing them one by one leaves them: a screen's worth of text is most of what the program
// writes, and the cursor's moves in between show nowhere.
std::size_t WriteRunInRow(std::string_view text) {
  ConsoleState& c = Console();
  const CursorReport cursor = BiosReadCursor();
  // Columns from the cursor to the right edge, inclusive. For example, with the right edge at 19
  // (0-based) and the cursor at 15, room is 5. A cursor right of the window gets room 1, so one
  // character is written there and the cursor then wraps.
  const std::size_t room = cursor.column <= c.windowRight
                               ? static_cast<std::size_t>(c.windowRight - cursor.column + 1)
                               : 1;
  std::size_t length = 0;
  while (length < text.size() && length < room &&
         !IsControl(static_cast<std::uint8_t>(text[length])))
    ++length;
  BiosWriteString(cursor.row, cursor.column, text.substr(0, length), c.textAttribute);
  // The caller passes text that starts with a printable byte and room is at least 1, so length is
  // at least 1 and this never underflows. Text ending exactly on the right edge still moves the
  // cursor to the next row.
  const auto last = static_cast<std::uint8_t>(cursor.column + length - 1);
  if (last < c.windowRight) {
    BiosSetCursorPosition(cursor.row, static_cast<std::uint8_t>(last + 1));
  } else {
    BiosSetCursorPosition(cursor.row, c.windowLeft);
    NewLine();
  }
  return length;
}

void WriteCharacters(std::string_view text) {
  ConsoleState& c = Console();
  while (!text.empty()) {
    // Control bytes are taken one at a time; everything else goes through WriteRunInRow, which
    // returns how many bytes it consumed.
    const auto byte = static_cast<std::uint8_t>(text.front());
    if (!IsControl(byte)) {
      text.remove_prefix(WriteRunInRow(text));
      continue;
    }
    text.remove_prefix(1);
    const CursorReport cursor = BiosReadCursor();
    switch (byte) {
      case kCarriageReturn:
        BiosSetCursorPosition(cursor.row, c.windowLeft);
        break;
      case kLineFeed:
        NewLine();
        break;
      case kBackspace:
        // A backspace at the left edge does nothing and never moves to the row above; it only
        // moves the cursor and erases nothing.
        if (cursor.column > c.windowLeft)
          BiosSetCursorPosition(cursor.row, static_cast<std::uint8_t>(cursor.column - 1));
        break;
      default:  // the bell: a PC beeps, the stand-in stays quiet
        break;
    }
  }
}

void MakeWindowWholeScreen() {
  ConsoleState& c = Console();
  c.windowLeft = 0;
  c.windowTop = 0;
  // The width comes from the BIOS, so modes 0 and 1 get 40 columns. The bottom row is always
  // kTextRows - 1, even when more rows were recorded.
  c.windowRight = static_cast<std::uint8_t>(BiosScreenColumns() - 1);
  c.windowBottom = kTextRows - 1;
}

}  // namespace

void ConsoleStart() {
  const std::uint8_t mode = ReadMemoryByte(kBiosDataSegment, bda::kVideoMode);
  // Example: mode 3 with rowsMinusOne 49 is kept, and since 50 rows exceed kTextRows, 0x103 is
  // recorded.
  const bool usable = mode <= 3 || mode == 7;
  if (!usable) BiosSetVideoMode(3);
  const std::uint8_t rows =
      static_cast<std::uint8_t>(ReadMemoryByte(kBiosDataSegment, bda::kScreenRowsMinusOne) + 1);
  Console().recordedMode =
      static_cast<std::uint16_t>((usable ? mode : 3) + (rows > kTextRows ? 0x100 : 0));
  MakeWindowWholeScreen();
}

std::uint16_t ConsoleRecordedMode() { return Console().recordedMode; }

void ConsoleSetTextMode(std::uint8_t mode) {
  BiosSetVideoMode(mode);
  Console().recordedMode = mode;
  MakeWindowWholeScreen();
}

void ConsoleClearScreen() {
  ConsoleState& c = Console();
  BiosScrollUp(0, c.windowTop, c.windowLeft, c.windowBottom, c.windowRight, c.textAttribute);
  BiosSetCursorPosition(c.windowTop, c.windowLeft);
}

void ConsoleSetWindow(std::uint8_t left, std::uint8_t top, std::uint8_t right,
                      std::uint8_t bottom) {
  // The corners are 1-based, so zero fails. Right may equal the column count and bottom may equal
  // kTextRows. A rejected call leaves both the window and the cursor untouched.
  if (left < 1 || top < 1 || left > right || top > bottom || right > BiosScreenColumns() ||
      bottom > kTextRows)
    return;
  ConsoleState& c = Console();
  c.windowLeft = static_cast<std::uint8_t>(left - 1);
  c.windowTop = static_cast<std::uint8_t>(top - 1);
  c.windowRight = static_cast<std::uint8_t>(right - 1);
  c.windowBottom = static_cast<std::uint8_t>(bottom - 1);
  BiosSetCursorPosition(c.windowTop, c.windowLeft);
}

void ConsoleGotoXY(std::uint8_t column, std::uint8_t row) {
  ConsoleState& c = Console();
  // Computed as int before the check, so that a position past the right or bottom edge is compared
  // without wrapping. Example: for the window (11,5)-(30,10), GotoXY(20,6) gives x = 10 + 20 - 1 =
  // 29 and y = 4 + 6 - 1 = 9.
  const int x = c.windowLeft + column - 1;
  const int y = c.windowTop + row - 1;
  if (column < 1 || row < 1 || x > c.windowRight || y > c.windowBottom) return;
  BiosSetCursorPosition(static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x));
}

// A foreground above 15 sets the blink bit, as the system's colour constant Blink (80h) does.
void ConsoleSetForeground(std::uint8_t colour) {
  std::uint8_t& attribute = Console().textAttribute;
  // Example: colour 20 keeps its low four bits (4) and gains the blink bit. A colour of 15 or less
  // leaves blink clear, which also drops any blink bit set earlier.
  const std::uint8_t f = colour <= kForegroundMask
                             ? colour
                             : static_cast<std::uint8_t>((colour & kForegroundMask) | kBlinkBit);
  attribute = static_cast<std::uint8_t>((attribute & kBackgroundField) | f);
}

void ConsoleSetBackground(std::uint8_t colour) {
  std::uint8_t& attribute = Console().textAttribute;
  // Only the bits of kBackgroundMask count, so colour 9 becomes background 1. The foreground and
  // blink bits are kept.
  attribute = static_cast<std::uint8_t>((attribute & ~kBackgroundField) |
                                        ((colour & kBackgroundMask) << kBackgroundShift));
}

std::uint8_t ConsoleTextAttribute() { return Console().textAttribute; }

void ConsoleWrite(std::string_view text) {
  CheckBreak();
  WriteCharacters(text);
}

void ConsoleWriteLineEnd() { ConsoleWrite("\r\n"); }

bool ConsoleKeyPressed() {
  Machine& m = TheMachine();
  CheckBreak();
  // A scan code held from an extended key counts as a waiting keystroke even when the BIOS buffer
  // is empty.
  if (m.console.pendingScanCode || BiosPeekKeystroke()) {
    m.emptyPolls = 0;
    return true;
  }
  ++m.emptyPolls;
  if (m.host) {
    // The first empty poll after a keystroke only glances, without waiting. Each further empty
    // poll waits kIdleWait, so a busy polling loop sleeps. Finding a key resets the count.
    m.host->Idle(m.emptyPolls == 1 ? IdleKind::kGlance : IdleKind::kWait,
                 m.emptyPolls == 1 ? std::chrono::milliseconds(0) : kIdleWait);
  }
  // Checked again because the host may raise a break during Idle; the peek is repeated because it
  // may also have supplied a key.
  CheckBreak();
  if (!BiosPeekKeystroke()) return false;
  m.emptyPolls = 0;
  return true;
}

std::uint8_t ConsoleReadKey() {
  ConsoleState& c = Console();
  CheckBreak();
  if (c.pendingScanCode) {
    const std::uint8_t scan = *c.pendingScanCode;
    c.pendingScanCode.reset();
    return scan;
  }
  const std::uint16_t code = BiosReadKeystroke();
  // Checked again because a break can arrive while the read waits for a key.
  CheckBreak();
  const auto character = static_cast<std::uint8_t>(code & 0xFF);
  // A low byte of zero marks an extended key. Its high byte is held for the next call, so 0x4800
  // reads as 0, then 0x48.
  if (character == 0) c.pendingScanCode = static_cast<std::uint8_t>(code >> 8);
  return character;
}

}  // namespace pc
