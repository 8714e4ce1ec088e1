/*
 * Drives the console layer on the simulated machine. Each test resets the machine in a video mode,
 * lets the console record that mode and calls InitConsole. It then compares the whole display, the
 * cursor, memory or the key queue against expectations built in the test. ReadScreen, At and
 * PaintScreen give a row-major snapshot with 1-based access, so a whole-screen comparison shows
 * any stray cell. Table cases carry a name or index traced with SCOPED_TRACE.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/bios_data_area.h"
#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/display.h"
#include "pc/dos_console.h"
#include "pc/machine.h"
#include "pc/program_end.h"
#include "support/headless_host.h"

namespace {

using pc::DisplayCell;
using Screen = std::vector<DisplayCell>;

// Key codes as ReadKeyCode gives them, scan code high and character low. kUp and kF1 have a zero
// character byte, which is the form of an extended key.
constexpr std::uint16_t kUp = 0x4800;
constexpr std::uint16_t kSpace = 0x3920;
constexpr std::uint16_t kF1 = 0x3B00;

// The display reports 0-based cells; this walks rows, then columns, matching the index that At
// computes.
Screen ReadScreen() {
  Screen cells;
  for (int row = 0; row < pc::kDisplayRows; ++row)
    for (int column = 0; column < pc::kDisplayColumns; ++column)
      cells.push_back(pc::ReadDisplayCell(column, row));
  return cells;
}

DisplayCell& At(Screen& screen, int column, int row) {  // 1-based
  // Converts 1-based (column, row) into the row-major index; for example, (80, 25) becomes 24 * 80
  // + 79.
  return screen[static_cast<std::size_t>((row - 1) * pc::kDisplayColumns + column - 1)];
}

// Every cell a different character, every row its own attribute, so a moved cell shows.
void PaintScreen() {
  // Writes character '0' + (column + row) % 64 with an attribute equal to the row number. It uses
  // WriteCell, so the paint goes straight to memory without touching the cursor.
  for (std::uint8_t row = 1; row <= pc::kDisplayRows; ++row)
    for (std::uint8_t column = 1; column <= pc::kDisplayColumns; ++column)
      WriteCell(column, row, static_cast<std::uint8_t>('0' + (column + row) % 64), row);
}

struct Position {
  int column, row;  // 1-based
  friend bool operator==(const Position&, const Position&) = default;
};

void PrintTo(const Position& p, std::ostream* os) { *os << "(" << p.column << "," << p.row << ")"; }

Position Cursor() {
  const pc::DisplayCursor cursor = pc::ReadDisplayCursor();
  // ReadDisplayCursor counts from 0; adding 1 gives the console's 1-based position.
  return {cursor.column + 1, cursor.row + 1};
}

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(3); }
  // Detaches any host a test attached, so scripted keys do not carry into the next test.
  void TearDown() override { pc::AttachHost(nullptr); }

  // The program's start in the given mode: the console records it, then InitConsole.
  static void Start(std::uint8_t mode, std::uint16_t cursorShape = 0x0D0E) {
    // The order matters: reset first, then ConsoleStart records the mode, and only then
    // InitConsole, which reads that recorded mode to pick the segment.
    pc::ResetMachine({.videoMode = mode, .cursorShape = cursorShape});
    pc::ConsoleStart();
    InitConsole();
  }
};

TEST_F(ConsoleTest, CellAddressFollowsTheRecordedMode) {
  struct Case {
    std::uint8_t mode;
    std::uint8_t rowsMinusOne;  // more than 25 rows adds 100h to the recorded mode
    std::uint8_t column, row;
    std::uint16_t segment, offset;
  };
  // Offsets are ((row - 1) * width + column - 1) * 2. For example, (80, 25) in 80 columns is (24 *
  // 80 + 79) * 2 = 3998 = F9Eh, and row 2 in mode 1 is 40 * 2 = 50h. Only modes 1 and 101h give 40
  // columns, so mode 0 gets 80.
  constexpr auto kCases = std::to_array<Case>({
      /* 0 */ {3, 24, 1, 1, 0xB800, 0x0000},
      /* 1 */ {3, 24, 1, 2, 0xB800, 0x00A0},
      /* 2 */ {3, 24, 80, 25, 0xB800, 0x0F9E},
      /* 3 */ {1, 24, 1, 2, 0xB800, 0x0050},
      /* 4 */ {1, 49, 1, 2, 0xB800, 0x0050},  // 101h
      /* 5 */ {0, 24, 1, 2, 0xB800, 0x00A0},  // 40 columns, yet the program counts 80
      /* 6 */ {2, 24, 3, 2, 0xB800, 0x00A4},
      /* 7 */ {3, 49, 1, 2, 0xB800, 0x00A0},  // 103h
      /* 8 */ {7, 24, 1, 2, 0xB000, 0x00A0},
  });
  // Keeps the table at nine entries, matching the labels that SCOPED_TRACE prints.
  static_assert(kCases.size() == 9);
  int index = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(index++);
    pc::ResetMachine({.videoMode = c.mode});
    // The row count goes into the BIOS data area before ConsoleStart, which reads it when it
    // records the mode.
    pc::WriteMemoryByte(pc::kBiosDataSegment, pc::bda::kScreenRowsMinusOne, c.rowsMinusOne);
    pc::ConsoleStart();
    InitConsole();
    EXPECT_EQ(ScreenSegment, c.segment);
    WriteCell(c.column, c.row, 'X', 0x1E);
    EXPECT_EQ(pc::ReadMemoryByte(c.segment, c.offset), 'X');
    EXPECT_EQ(pc::ReadMemoryByte(c.segment, c.offset + 1), 0x1E);
    // ReadCell swaps the bytes of the stored word, so 'X' comes out high and 1Eh low.
    EXPECT_EQ(ReadCell(c.column, c.row), 0x581E);
  }
}

TEST_F(ConsoleTest, RowWidthIsTakenAtEveryAccess) {
  WriteCell(1, 2, 'a', 0x07);
  EXPECT_EQ(pc::ReadMemoryByte(ScreenSegment, 0xA0), 'a');
  // Changing the mode changes the recorded mode but not ScreenSegment. The next write recomputes
  // the width as 40, which puts row 2 at 50h.
  pc::ConsoleSetTextMode(1);
  WriteCell(1, 2, 'b', 0x07);
  EXPECT_EQ(pc::ReadMemoryByte(ScreenSegment, 0x50), 'b');
}

TEST_F(ConsoleTest, ProgramStartedInMode7KeepsTheMonochromeSegment) {
  Start(7);
  EXPECT_EQ(ScreenSegment, pc::kMonoTextSegment);
  // Only InitConsole chooses the segment, so a later mode change leaves B000h in place.
  SetTextMode3();
  EXPECT_EQ(pc::ConsoleRecordedMode(), 3);
  EXPECT_EQ(ScreenSegment, pc::kMonoTextSegment);
}

TEST_F(ConsoleTest, ReadCellGivesCharacterHighAttributeLow) {
  EXPECT_EQ(ReadCell(1, 1), 0x2007);  // a blank in light grey on black
  WriteCell(80, 25, 0xDB, 0x4F);
  EXPECT_EQ(ReadCell(80, 25), 0xDB4F);
  // The display's 0-based (79, 24) is the console's (80, 25).
  EXPECT_EQ(pc::ReadDisplayCell(79, 24), (DisplayCell{0xDB, 0x4F}));
}

TEST_F(ConsoleTest, SetTextColorsMakesTheAttribute) {
  struct Case {
    std::uint8_t foreground, background, attribute;
  };
  // In sequence: each starts from the attribute the one before left.
  constexpr auto kCases = std::to_array<Case>({
      /* 0 */ {7, 0, 0x07},
      /* 1 */ {15, 7, 0x7F},
      /* 2 */ {20, 1, 0x94},  // above 15: colour 4, blinking
      /* 3 */ {1, 2, 0x21},   // a foreground up to 15 clears the blink bit
      /* 4 */ {0, 12, 0x40},  // the background keeps three bits
  });
  static_assert(kCases.size() == 5);
  for (const Case& c : kCases) {
    // The attribute is background << 4 | foreground; for example, 15 on 7 gives 7Fh.
    SetTextColors(c.foreground, c.background);
    EXPECT_EQ(pc::ConsoleTextAttribute(), c.attribute)
        << int{c.foreground} << " on " << int{c.background};
  }
}

// Exactly one row's worth, so a console write that ends on the last column shows the wrap.
const ShortString kEightyCharacters(std::string(80, 'w'));

TEST_F(ConsoleTest, DirectWriteFillsTheBottomRowWithoutScrollingOrMovingTheCursor) {
  PaintScreen();
  SetTextColors(14, 1);
  pc::ConsoleGotoXY(7, 9);
  Screen expected = ReadScreen();
  // 14 on 1 makes 1Eh, the current attribute that the direct write uses. Every other cell, and the
  // cursor, must stay as they were.
  for (int column = 1; column <= 80; ++column) At(expected, column, 25) = {'w', 0x1E};
  // Column 101 is direct column 1.
  WriteAt(101, 25, kEightyCharacters);
  EXPECT_EQ(ReadScreen(), expected);
  EXPECT_EQ(Cursor(), (Position{7, 9}));
}

TEST_F(ConsoleTest, ConsoleWriteOfAFullBottomRowScrollsTheScreen) {
  PaintScreen();
  SetTextColors(14, 1);
  Screen before = ReadScreen();
  Screen expected = before;
  // The w's go into row 25, and the wrap after the 80th scrolls the screen. Rows 1..23 take rows
  // 2..24, row 24 then holds the w's, and the new row 25 is blanks in 1Eh, with the cursor at its
  // start.
  for (int row = 1; row < 24; ++row)
    for (int column = 1; column <= 80; ++column)
      At(expected, column, row) = At(before, column, row + 1);
  for (int column = 1; column <= 80; ++column) {
    At(expected, column, 24) = {'w', 0x1E};
    At(expected, column, 25) = {' ', 0x1E};
  }
  WriteAt(1, 25, kEightyCharacters);
  EXPECT_EQ(ReadScreen(), expected);
  EXPECT_EQ(Cursor(), (Position{1, 25}));
}

TEST_F(ConsoleTest, ConsoleWriteEndingInTheLastColumnMovesTheCursorToTheNextRow) {
  PaintScreen();
  Screen expected = ReadScreen();
  // Ten characters from column 71 end on column 80 of row 24. The wrap moves the cursor to row 25
  // without scrolling, since that row exists.
  for (int column = 71; column <= 80; ++column) At(expected, column, 24) = {'v', 0x07};
  WriteAt(71, 24, ShortString(std::string(10, 'v')));
  EXPECT_EQ(ReadScreen(), expected);
  EXPECT_EQ(Cursor(), (Position{1, 25}));
}

TEST_F(ConsoleTest, EmptyTextWritesNothing) {
  PaintScreen();
  pc::ConsoleGotoXY(7, 9);
  const Screen before = ReadScreen();
  WriteAt(105, 3, ShortString());
  EXPECT_EQ(ReadScreen(), before);
  EXPECT_EQ(Cursor(), (Position{7, 9}));
  WriteAt(5, 3, ShortString());  // the console path still moves the cursor
  EXPECT_EQ(ReadScreen(), before);
  EXPECT_EQ(Cursor(), (Position{5, 3}));
}

TEST_F(ConsoleTest, DirectWriteUsesTheCurrentAttributeWhateverTheCellsHeld) {
  WriteCell(5, 3, 'p', 0x4E);
  WriteCell(6, 3, 'q', 0xF0);
  // 2 on 1 gives 12h, which replaces the 4Eh and F0h the cells held.
  SetTextColors(2, 1);
  WriteAt(105, 3, "ab");
  EXPECT_EQ(ReadCell(5, 3), ('a' << 8) | 0x12);
  EXPECT_EQ(ReadCell(6, 3), ('b' << 8) | 0x12);
}

// Column 100 means column 0: the cell before column 1, the last one of the row above.
TEST_F(ConsoleTest, DirectWriteAtColumn100StartsOneCellBeforeTheRow) {
  // Start column 0 gives offset ((2 - 1) * 80 - 1) * 2 = 158, the last cell of row 1.
  WriteAt(100, 2, "ab");
  EXPECT_EQ(ReadCell(80, 1) >> 8, 'a');
  EXPECT_EQ(ReadCell(1, 2) >> 8, 'b');
}

TEST_F(ConsoleTest, ConsoleWriteWorksInsideTheOutputWindow) {
  PaintScreen();
  SetOutputWindow(11, 5, 20, 8);
  // The window spans columns 11..20 and rows 5..8. The expectation copies rows top-down, so each
  // row takes the one below it before that one is overwritten.
  Screen expected = ReadScreen();
  // (9, 4) of the window is (19, 8) of the screen: "ab" fits, "cd" wraps and scrolls the
  // window alone.
  for (int row = 5; row <= 7; ++row)
    for (int column = 11; column <= 20; ++column)
      At(expected, column, row) = At(expected, column, row + 1);
  // The row scrolled into the window is blank in attribute 07h.
  for (int column = 11; column <= 20; ++column) At(expected, column, 8) = {' ', 0x07};
  At(expected, 19, 7) = {'a', 0x07};
  At(expected, 20, 7) = {'b', 0x07};
  At(expected, 11, 8) = {'c', 0x07};
  At(expected, 12, 8) = {'d', 0x07};
  WriteAt(9, 4, "abcd");
  EXPECT_EQ(ReadScreen(), expected);
  // After "cd" the cursor sits at window (3, 4), which is screen (13, 8).
  EXPECT_EQ(Cursor(), (Position{13, 8}));
}

enum class Fill { kChar, kForeground, kBackground };

void DoFill(Fill fill, std::uint8_t l, std::uint8_t t, std::uint8_t r, std::uint8_t b,
            std::uint8_t value) {
  switch (fill) {
    case Fill::kChar:
      FillRectChar(l, t, r, b, value);
      break;
    case Fill::kForeground:
      FillRectForeground(l, t, r, b, value);
      break;
    case Fill::kBackground:
      FillRectBackground(l, t, r, b, value);
      break;
  }
}

// Models one cell of each fill. A character fill keeps the attribute and a foreground fill keeps
// the high four bits. A background fill moves the value into the high four bits, so 0Eh becomes
// E0h with bit 7 set.
DisplayCell Filled(Fill fill, DisplayCell old, std::uint8_t value) {
  switch (fill) {
    case Fill::kChar:
      return {value, old.attribute};
    case Fill::kForeground:
      return {old.character, static_cast<std::uint8_t>((old.attribute & 0xF0) | value)};
    case Fill::kBackground:
      return {old.character,
              static_cast<std::uint8_t>(((value * 0x10) & 0xFF) | (old.attribute & 0x0F))};
  }
  // Reached only for a value outside the three enumerators, and returns the cell unchanged.
  return old;
}

TEST_F(ConsoleTest, FillsChangeExactlyTheCellsOfTheRectangle) {
  struct Case {
    const char* name;
    Fill fill;
    std::uint8_t left, top, right, bottom, value;
  };
  // In the last two cases top is below bottom, or left is right of right. The expected loops then
  // run zero times, so the fills must leave the screen untouched.
  const Case cases[] = {
      {"characters", Fill::kChar, 3, 4, 7, 6, '#'},
      {"foregrounds", Fill::kForeground, 1, 1, 80, 25, 0x0C},
      {"backgrounds", Fill::kBackground, 10, 20, 10, 25, 0x03},
      {"blinking backgrounds", Fill::kBackground, 5, 5, 6, 6, 0x0E},
      {"one cell", Fill::kChar, 80, 25, 80, 25, '*'},
      {"top below bottom", Fill::kChar, 1, 5, 10, 4, '#'},
      {"left right of right", Fill::kForeground, 5, 1, 4, 10, 0x0C},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PaintScreen();
    Screen expected = ReadScreen();
    // The expectation starts from a fresh paint, so cells outside the rectangle must keep their
    // painted character and row attribute.
    for (int row = c.top; row <= c.bottom; ++row)
      for (int column = c.left; column <= c.right; ++column)
        At(expected, column, row) = Filled(c.fill, At(expected, column, row), c.value);
    DoFill(c.fill, c.left, c.top, c.right, c.bottom, c.value);
    EXPECT_EQ(ReadScreen(), expected);
  }
}

TEST_F(ConsoleTest, ColourFillsKeepTheCharacter) {
  WriteCell(4, 4, 'k', 0x07);
  // Foreground 0 clears the low four bits of 07h, giving 00h.
  FillRectForeground(4, 4, 4, 4, 0);
  EXPECT_EQ(ReadCell(4, 4), ('k' << 8) | 0x00);
  FillRectBackground(4, 4, 4, 4, 7);
  EXPECT_EQ(ReadCell(4, 4), ('k' << 8) | 0x70);
  FillRectBackground(4, 4, 4, 4, 9);  // 8..15 set the blink bit
  // 9 shifted left by four is 90h: colour 1 in the background, with bit 7 set.
  EXPECT_EQ(ReadCell(4, 4), ('k' << 8) | 0x90);
}

TEST_F(ConsoleTest, CursorShapes) {
  Start(3, 0x0607);
  EXPECT_EQ(SavedCursorShape, 0x0607);
  struct Case {
    const char* name;
    void (*apply)();
    std::uint8_t start, end;
    bool visible;
  };
  const Case cases[] = {
      {"hidden", HideCursor, 0x10, 0x00, false},
      {"overwrite", OverwriteCursor, 0x00, 0x04, true},
      {"restored", RestoreCursor, 0x06, 0x07, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.apply();
    const pc::CursorReport report = pc::BiosReadCursor();
    EXPECT_EQ(report.startLine, c.start);
    EXPECT_EQ(report.endLine, c.end);
    EXPECT_EQ(pc::ReadDisplayCursor().visible, c.visible);
  }
}

TEST_F(ConsoleTest, FlushDiscardsEveryWaitingKey) {
  struct Case {
    const char* name;
    int keys;
  };
  const Case cases[] = {
      {"a few, extended ones among them", 5},
      {"more than the BIOS buffer holds", 3 * pc::bda::kKeyboardSlots},
  };
  const std::array<std::uint16_t, 3> kinds{kSpace, kUp, kF1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case restarts the machine, so no key from the previous case stays queued.
    Start(3);
    for (int i = 0; i < c.keys; ++i) pc::QueueKeystroke(kinds[i % kinds.size()]);
    FlushKeyboard();
    // Nothing must be left: not in the queue, not for ReadKeyCode, and head and tail both point at
    // the buffer's first slot.
    EXPECT_EQ(pc::PendingKeystrokes(), 0u);
    EXPECT_EQ(ReadKeyCode(), 0);
    EXPECT_EQ(pc::ReadMemoryWord(pc::kBiosDataSegment, pc::bda::kKeyboardHead),
              pc::bda::kKeyboardBufferFirst);
    EXPECT_EQ(pc::ReadMemoryWord(pc::kBiosDataSegment, pc::bda::kKeyboardTail),
              pc::bda::kKeyboardBufferFirst);
  }
}

TEST_F(ConsoleTest, FlushDiscardsTheSecondHalfOfAnExtendedKey) {
  pc::QueueKeystroke(kUp);
  // ConsoleReadKey gives an extended key in two parts: 0 first, with the scan code left waiting.
  // The flush must drain that part too.
  EXPECT_EQ(pc::ConsoleReadKey(), 0);
  FlushKeyboard();
  EXPECT_FALSE(KeyWaiting());
}

// The flush's own empty poll only glances: the keys a test script types afterwards survive it.
TEST_F(ConsoleTest, FlushLeavesTheHostsLaterKeys) {
  // Type queues keys in the host, and ScopedHost attaches it for the test's scope. The empty loops
  // spin until the host delivers a key.
  pc::HeadlessHost host;
  host.Type(kSpace).Type(kF1);
  pc::ScopedHost attached(host);
  while (!KeyWaiting()) {
  }
  EXPECT_EQ(ReadKeyCode(), kSpace);
  FlushKeyboard();
  while (!KeyWaiting()) {
  }
  EXPECT_EQ(ReadKeyCode(), kF1);
}

TEST_F(ConsoleTest, ShiftPressedReportsTheShiftKeys) {
  struct Case {
    const char* name;
    std::uint8_t flags;
    bool right, left, any;
  };
  const Case cases[] = {
      {"none", 0, false, false, false},
      {"left Shift", pc::bda::kLeftShift, false, true, true},
      {"right Shift", pc::bda::kRightShift, true, false, true},
      {"both", pc::bda::kLeftShift | pc::bda::kRightShift, true, true, true},
      {"Ctrl only", pc::bda::kCtrl, false, false, false},
      {"Alt and left Shift", pc::bda::kAlt | pc::bda::kLeftShift, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pc::SetShiftFlags(c.flags);
    // Each output starts opposite to its expected value, so an output left unwritten fails.
    bool right = !c.right, left = !c.left;
    EXPECT_EQ(ShiftPressed(right, left), c.any);
    EXPECT_EQ(right, c.right);
    EXPECT_EQ(left, c.left);
  }
}

TEST_F(ConsoleTest, ShiftCarriedByAKeyCountsOnceTheKeyIsRead) {
  // The shift flags travel with the key. Left Shift becomes current only once 333Ch is read, and
  // reading the next key, queued with 0, clears it.
  pc::QueueKeystroke(0x333C, pc::bda::kLeftShift);
  pc::QueueKeystroke(0x342E, 0);
  bool right, left;
  EXPECT_FALSE(ShiftPressed(right, left));
  EXPECT_EQ(ReadKeyCode(), 0x333C);
  EXPECT_TRUE(ShiftPressed(right, left));
  EXPECT_TRUE(left);
  EXPECT_FALSE(right);
  EXPECT_EQ(ReadKeyCode(), 0x342E);
  EXPECT_FALSE(ShiftPressed(right, left));
}

TEST_F(ConsoleTest, ReadKeyCodeGivesWholeCodesAndZeroWhenNoneWaits) {
  // With no key waiting, ReadKeyCode returns 0 at once, every time, without blocking.
  EXPECT_EQ(ReadKeyCode(), 0);
  EXPECT_EQ(ReadKeyCode(), 0);
  pc::QueueKeystroke(kSpace);
  pc::QueueKeystroke(kUp);
  EXPECT_EQ(ReadKeyCode(), kSpace);
  // Through ReadKeyCode an extended key comes whole, unlike the two parts that ConsoleReadKey
  // gives.
  EXPECT_EQ(ReadKeyCode(), kUp);
  EXPECT_EQ(ReadKeyCode(), 0);
}

// Ctrl+Break acts at the next console write or key read, and not at a direct cell write.
TEST_F(ConsoleTest, BreakEndsTheProgramAtTheNextConsoleAccess) {
  struct Case {
    const char* name;
    void (*call)();
  };
  const Case cases[] = {
      {"WriteText", [] { WriteText("x"); }},
      {"WriteAt through the console", [] { WriteAt(1, 3, "x"); }},
      {"WriteLineEnd", [] { WriteLineEnd(); }},
      {"KeyWaiting", [] { KeyWaiting(); }},
      {"ReadKeyCode", [] { ReadKeyCode(); }},
      {"FlushKeyboard", [] { FlushKeyboard(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(3);
    // Puts the console cursor at (1, 3), where the break's echo is expected.
    GotoPosition(1, 3);
    pc::QueueKeystroke(kSpace);
    pc::RequestBreak();
    // This direct write comes after the break request and must not act on it; its 'd' is checked
    // at (10, 10) at the end.
    WriteAt(110, 10, "direct");
    // Stays -1 when no ProgramEnded is thrown, so the 255 check fails.
    int exitCode = -1;
    try {
      c.call();
    } catch (const pc::ProgramEnded& ended) {
      exitCode = ended.exitCode;
    }
    EXPECT_EQ(exitCode, 255);
    // The break writes "^C" at the cursor and moves to the next row, and the queued space is
    // discarded.
    EXPECT_EQ(ReadCell(1, 3) >> 8, '^');
    EXPECT_EQ(ReadCell(2, 3) >> 8, 'C');
    EXPECT_EQ(Cursor(), (Position{1, 4}));
    EXPECT_EQ(pc::PendingKeystrokes(), 0u);
    EXPECT_EQ(ReadCell(10, 10) >> 8, 'd');
  }
}

TEST_F(ConsoleTest, ClearScreenAndWindowServices) {
  PaintScreen();
  SetTextColors(15, 4);
  SetOutputWindow(3, 2, 6, 4);
  Screen expected = ReadScreen();
  for (int row = 2; row <= 4; ++row)
    for (int column = 3; column <= 6; ++column) At(expected, column, row) = {' ', 0x4F};
  // ClearScreen blanks only the window, in attribute 4Fh from SetTextColors(15, 4), and puts the
  // cursor at the window's top left.
  ClearScreen();
  EXPECT_EQ(ReadScreen(), expected);
  EXPECT_EQ(Cursor(), (Position{3, 2}));
  GotoPosition(2, 3);
  // GotoPosition is relative to the window: (2, 3) lands at screen (3 + 1, 2 + 2) = (4, 4).
  EXPECT_EQ(Cursor(), (Position{4, 4}));
}

}  // namespace
