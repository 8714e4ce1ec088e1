/*
 * Tests drive the console through its public calls after resetting the machine, and judge the
 * results through the display reader, the BIOS cursor and the BIOS data area. Helpers paint every
 * cell differently so that a scroll or a stray write shows, and convert between the 0-based
 * readers and the console's 1-based positions. The cases cover mode recording at start, window
 * origin and rejection, wrapping and scrolling inside the window, control characters, attributes,
 * extended keys and Ctrl+Break. One case checks the run-writing path against writes of one
 * character at a time.
 */
#include "pc/dos_console.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/bios_data_area.h"
#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/display.h"
#include "pc/machine.h"
#include "pc/program_end.h"
#include "support/headless_host.h"

namespace pc {
namespace {

using Screen = std::vector<DisplayCell>;

// The whole page, row by row, so two reads compare cell for cell and a difference names its cell.
Screen ReadScreen() {
  Screen cells;
  for (int row = 0; row < kDisplayRows; ++row)
    for (int column = 0; column < kDisplayColumns; ++column)
      cells.push_back(ReadDisplayCell(column, row));
  return cells;
}

DisplayCell& At(Screen& screen, int column, int row) {  // 1-based, as the console counts
  // Example: column 1, row 2 is index kDisplayColumns, the first cell of the second row.
  return screen[static_cast<std::size_t>((row - 1) * kDisplayColumns + column - 1)];
}

// The characters of a row (1-based) from column on.
std::string RowText(int row, int column, int length) {
  std::string text;
  // column and row are 1-based here; ReadDisplayCell takes them 0-based, hence the minus one.
  for (int i = 0; i < length; ++i)
    text += static_cast<char>(ReadDisplayCell(column - 1 + i, row - 1).character);
  return text;
}

// Every cell a different character and attribute, so that a moved or changed cell shows.
void PaintScreen() {
  for (int row = 0; row < kDisplayRows; ++row) {
    for (int column = 0; column < kDisplayColumns; ++column) {
      // Byte offset of the cell: the character, then the attribute at the next byte. Row r gets
      // the letter 'A' + r and column c gets attribute c; with 80 columns, row 1 column 0 is
      // offset 160 and holds 'B'.
      const auto at = static_cast<std::uint16_t>((row * kDisplayColumns + column) * 2);
      WriteMemoryByte(kColourTextSegment, at, static_cast<std::uint8_t>('A' + row));
      WriteMemoryByte(kColourTextSegment, at + 1, static_cast<std::uint8_t>(column));
    }
  }
}

struct Position {
  int column, row;  // 1-based screen position
  friend bool operator==(const Position&, const Position&) = default;
};

// The BIOS reports 0-based; adding one gives the console's 1-based position.
Position CursorPosition() {
  const CursorReport cursor = BiosReadCursor();
  return {cursor.column + 1, cursor.row + 1};
}

// Lets gtest print a Position in failure messages.
void PrintTo(const Position& p, std::ostream* os) { *os << "(" << p.column << "," << p.row << ")"; }

// The exit code the program ended with, or -1 when it did not end.
template <typename Action>
int ExitCodeOf(Action action) {
  try {
    action();
  } catch (const ProgramEnded& ended) {
    // EndProgram leaves by throwing ProgramEnded, which carries the code.
    return ended.exitCode;
  }
  return -1;
}

class DosConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMachine();
    ConsoleStart();
  }
  // Detaches any host a test attached, so the next test runs without one.
  void TearDown() override { AttachHost(nullptr); }
};

TEST(ConsoleStartTest, KeepsTextModesAndSwitchesOthersToMode3) {
  struct Case {
    std::uint8_t modeInForce;
    std::uint8_t rowsMinusOne;
    std::uint16_t recorded;
    std::uint8_t modeAfter;
  };
  // Case 5 is a graphics mode, switched to 3. Case 7 keeps mode 3 but records 0x103, since 50 rows
  // exceed the limit.
  constexpr auto kCases = std::to_array<Case>({
      /* 0 */ {0, 24, 0, 0},
      /* 1 */ {1, 24, 1, 1},
      /* 2 */ {2, 24, 2, 2},
      /* 3 */ {3, 24, 3, 3},
      /* 4 */ {7, 24, 7, 7},
      /* 5 */ {4, 24, 3, 3},  // a graphics mode
      /* 6 */ {0x13, 24, 3, 3},
      /* 7 */ {3, 49, 0x103, 3},  // more than 25 rows: 100h added
      /* 8 */ {1, 42, 0x101, 1},
  });
  static_assert(kCases.size() == 9);
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message()
                 << "mode " << int{c.modeInForce} << ", rows " << c.rowsMinusOne + 1);
    ResetMachine({.videoMode = c.modeInForce});
    // Written between the reset and ConsoleStart, because ConsoleStart reads the row count from
    // the BIOS data area.
    WriteMemoryByte(kBiosDataSegment, bda::kScreenRowsMinusOne, c.rowsMinusOne);
    ConsoleStart();
    EXPECT_EQ(ConsoleRecordedMode(), c.recorded);
    EXPECT_EQ(ReadMemoryByte(kBiosDataSegment, bda::kVideoMode), c.modeAfter);
  }
}

TEST(ConsoleStartTest, WindowIsTheWholeScreenOfTheMode) {
  ResetMachine({.videoMode = 1});
  ConsoleStart();
  ConsoleGotoXY(40, 1);
  ConsoleWrite("ab");
  // Mode 1 is 40 columns wide: 'a' fills the row's last cell, the cursor wraps, and 'b' lands at
  // the start of row 2, buffer offset 40 * 2.
  EXPECT_EQ(CursorPosition(), (Position{2, 2}));  // wrapped at column 40
  EXPECT_EQ(ReadMemoryByte(kColourTextSegment, 39 * 2), 'a');
  EXPECT_EQ(ReadMemoryByte(kColourTextSegment, 40 * 2), 'b');
}

TEST_F(DosConsoleTest, WindowMovesTheOriginOfPositions) {
  ConsoleSetWindow(11, 5, 30, 10);
  EXPECT_EQ(CursorPosition(), (Position{11, 5}));
  ConsoleGotoXY(20, 6);
  // 11 + 20 - 1 = 30 and 5 + 6 - 1 = 10: window positions count from its top left.
  EXPECT_EQ(CursorPosition(), (Position{30, 10}));
  // Positions outside the window are ignored.
  const std::array<Position, 4> outside{{{21, 1}, {1, 7}, {0, 1}, {1, 0}}};
  for (const Position& p : outside) {
    ConsoleGotoXY(static_cast<std::uint8_t>(p.column), static_cast<std::uint8_t>(p.row));
    EXPECT_EQ(CursorPosition(), (Position{30, 10})) << p.column << "," << p.row;
  }
}

TEST_F(DosConsoleTest, WindowOffTheScreenOrInsideOutIsIgnored) {
  struct Corners {
    std::uint8_t left, top, right, bottom;
  };
  // Each case breaks one rule: a zero corner, left past right, top past bottom, right past column
  // 80, bottom past row 25.
  constexpr auto kBad = std::to_array<Corners>({
      /* 0 */ {0, 1, 10, 10},
      /* 1 */ {1, 0, 10, 10},
      /* 2 */ {11, 1, 10, 10},
      /* 3 */ {1, 11, 10, 10},
      /* 4 */ {1, 1, 81, 10},
      /* 5 */ {1, 1, 10, 26},
  });
  static_assert(kBad.size() == 6);
  for (const Corners& w : kBad) {
    ConsoleSetWindow(w.left, w.top, w.right, w.bottom);
    // The bottom-right cell is reachable only if the window is still the whole screen.
    ConsoleGotoXY(80, 25);  // still the whole screen
    EXPECT_EQ(CursorPosition(), (Position{80, 25}));
  }
}

TEST_F(DosConsoleTest, WritingWrapsAtTheWindowEdgeAndScrollsOnlyTheWindow) {
  PaintScreen();
  ConsoleSetForeground(14);
  ConsoleSetBackground(1);
  // Background 1 in the high nibble, foreground 14 in the low one.
  constexpr std::uint8_t kAttribute = 0x1E;
  ConsoleSetWindow(11, 5, 20, 7);  // 10 columns, 3 rows
  // Starts on the window's bottom row (screen row 7). Ten digits fill it and the wrap scrolls the
  // window, so the digits end on row 6 and "AB" starts the blanked row 7. The cursor stops at
  // column 13.
  ConsoleGotoXY(1, 3);
  Screen expected = ReadScreen();
  ConsoleWrite("0123456789AB");

  // The window's rows moved up by one; its new bottom row holds the rest in blanks.
  for (int column = 11; column <= 20; ++column) {
    At(expected, column, 5) = At(expected, column, 6);
    At(expected, column, 6) = {static_cast<std::uint8_t>("0123456789"[column - 11]), kAttribute};
    At(expected, column, 7) = {' ', kAttribute};
  }
  At(expected, 11, 7) = {'A', kAttribute};
  At(expected, 12, 7) = {'B', kAttribute};
  EXPECT_EQ(ReadScreen(), expected);
  EXPECT_EQ(CursorPosition(), (Position{13, 7}));
}

TEST_F(DosConsoleTest, TextEndingAtTheRightEdgeAboveTheBottomMovesToTheNextRow) {
  PaintScreen();
  const Screen painted = ReadScreen();
  ConsoleGotoXY(71, 3);
  // Ten characters from column 71 end on column 80; the cursor moves to row 4 without scrolling,
  // which is checked by row 1 being unchanged.
  ConsoleWrite("0123456789");
  EXPECT_EQ(CursorPosition(), (Position{1, 4}));
  EXPECT_EQ(RowText(3, 71, 10), "0123456789");
  EXPECT_EQ(RowText(1, 1, 1), std::string(1, painted[0].character));  // nothing scrolled
}

// A string leaves the screen, the cursor (the BIOS's and the CRT controller's) exactly as its
// characters written one at a time do, in windows and places where it wraps, scrolls, meets
// control characters or starts outside the window.
TEST_F(DosConsoleTest, AStringWritesAsItsCharactersOneByOne) {
  struct Case {
    const char* what;
    std::uint8_t left, top, right, bottom;  // window, 1-based
    std::uint8_t column, row;               // where writing starts, within the window
    std::string text;
  };
  const Case cases[] = {
      {"a long line over the whole screen", 1, 1, 80, 25, 75, 25, std::string(200, 'x') + "end"},
      {"a narrow window, scrolling", 11, 5, 20, 7, 4, 3, "0123456789ABCDEFGHIJKLMNOPQRSTUV"},
      {"control characters among runs", 3, 2, 30, 6, 25, 4, "ab\rcd\nef\bg\x07hijklmnopq\r\n"},
      {"a run ending on the right edge", 1, 1, 80, 25, 71, 3, "0123456789next"},
      {"a one-column window", 40, 10, 40, 12, 1, 1, "vertical"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both passes rebuild the same state from a reset, so the first pass leaves nothing behind for
    // the second.
    const auto start = [&c] {
      ResetMachine();
      ConsoleStart();
      PaintScreen();
      ConsoleSetForeground(14);
      ConsoleSetBackground(1);
      ConsoleSetWindow(c.left, c.top, c.right, c.bottom);
      ConsoleGotoXY(c.column, c.row);
    };
    start();
    // One call per byte makes every run one character long: this is the reference the whole-string
    // call must match.
    for (const char character : c.text) ConsoleWrite(std::string_view(&character, 1));
    const Screen oneByOne = ReadScreen();
    const Position cursorOneByOne = CursorPosition();
    const DisplayCursor hardwareOneByOne = ReadDisplayCursor();
    start();
    ConsoleWrite(c.text);
    EXPECT_EQ(ReadScreen(), oneByOne);
    EXPECT_EQ(CursorPosition(), cursorOneByOne);
    const DisplayCursor hardware = ReadDisplayCursor();
    // The CRT controller's cursor must agree too, not only the BIOS's record of it.
    EXPECT_EQ(hardware.column, hardwareOneByOne.column);
    EXPECT_EQ(hardware.row, hardwareOneByOne.row);
  }
}

TEST_F(DosConsoleTest, ControlCharactersMoveTheCursor) {
  struct Case {
    const char* name;
    const char* text;
    const char* row1;
    const char* row2;
    Position cursor;
  };
  // Each case starts at the top left of a fresh screen; row1 and row2 are the first four cells of
  // screen rows 1 and 2.
  const Case cases[] = {
      {"CR LF starts the next line", "ab\r\ncd", "ab  ", "cd  ", {3, 2}},
      {"LF alone keeps the column", "ab\ncd", "ab  ", "  cd", {5, 2}},
      {"CR alone returns to column 1", "abc\rX", "Xbc ", "    ", {2, 1}},
      {"BS steps back", "abc\b\bX", "aXc ", "    ", {3, 1}},
      {"BS stops at the left edge", "\ba", "a   ", "    ", {2, 1}},
      {"BEL writes nothing", "a\ab", "ab  ", "    ", {3, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetMachine();
    ConsoleStart();
    ConsoleWrite(c.text);
    EXPECT_EQ(RowText(1, 1, 4), c.row1);
    EXPECT_EQ(RowText(2, 1, 4), c.row2);
    EXPECT_EQ(CursorPosition(), c.cursor);
  }
}

TEST_F(DosConsoleTest, LineEndAtTheBottomScrollsTheWindow) {
  PaintScreen();
  ConsoleGotoXY(5, 25);
  ConsoleWriteLineEnd();
  EXPECT_EQ(CursorPosition(), (Position{1, 25}));
  // The line end on row 25 scrolls the whole screen: painted row 2 ('B') is now on top, and the
  // new bottom row is blank in the attribute in force after start.
  EXPECT_EQ(ReadDisplayCell(0, 0).character, 'B');
  EXPECT_EQ(ReadDisplayCell(79, 24), (DisplayCell{' ', 0x07}));
}

TEST_F(DosConsoleTest, ClearScreenBlanksTheWindowInTheCurrentAttribute) {
  PaintScreen();
  ConsoleSetBackground(4);
  ConsoleSetForeground(15);
  ConsoleSetWindow(3, 2, 6, 4);
  ConsoleGotoXY(2, 2);
  Screen expected = ReadScreen();
  for (int row = 2; row <= 4; ++row)
    for (int column = 3; column <= 6; ++column) At(expected, column, row) = {' ', 0x4F};
  ConsoleClearScreen();
  EXPECT_EQ(ReadScreen(), expected);
  EXPECT_EQ(CursorPosition(), (Position{3, 2}));
}

TEST_F(DosConsoleTest, SetTextModeRecordsTheModeAndResetsTheWindow) {
  ConsoleSetWindow(3, 2, 6, 4);
  ConsoleSetTextMode(1);
  EXPECT_EQ(ConsoleRecordedMode(), 1);
  // (40,25) is the last cell of the 40-column screen, reachable only if the window was reset.
  ConsoleGotoXY(40, 25);
  EXPECT_EQ(CursorPosition(), (Position{40, 25}));
}

TEST_F(DosConsoleTest, ColoursMakeTheTextAttribute) {
  struct Case {
    std::uint8_t before, foreground, background, after;
  };
  // Case 2: foreground 20 becomes 4 with blink, and background 1 gives 0x94. Case 4: background 9
  // keeps three bits and becomes 1.
  constexpr auto kCases = std::to_array<Case>({
      /* 0 */ {0x07, 7, 0, 0x07},
      /* 1 */ {0x07, 15, 7, 0x7F},
      /* 2 */ {0x4E, 20, 1, 0x94},  // above 15: colour 4 blinking
      /* 3 */ {0xFF, 1, 2, 0x21},   // the foreground clears the old blink bit
      /* 4 */ {0x07, 0, 9, 0x10},   // backgrounds use three bits
      /* 5 */ {0x07, 16, 0, 0x80},
  });
  static_assert(kCases.size() == 6);
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << int{c.foreground} << " on " << int{c.background});
    TheMachine().console.textAttribute = c.before;
    ConsoleSetForeground(c.foreground);
    ConsoleSetBackground(c.background);
    EXPECT_EQ(ConsoleTextAttribute(), c.after);
  }
}

TEST_F(DosConsoleTest, ExtendedKeyReadsAsZeroThenItsScanCode) {
  QueueKeystroke(0x4800);  // Up
  EXPECT_TRUE(ConsoleKeyPressed());
  EXPECT_EQ(ConsoleReadKey(), 0x00);
  // True from the scan code the console holds, while the BIOS buffer is already empty.
  EXPECT_TRUE(ConsoleKeyPressed());  // the scan code half is still to come
  EXPECT_EQ(ConsoleReadKey(), 0x48);
  EXPECT_FALSE(ConsoleKeyPressed());
  QueueKeystroke(0x1E61);  // a
  EXPECT_EQ(ConsoleReadKey(), 'a');
  EXPECT_FALSE(ConsoleKeyPressed());
}

// Ctrl+Break is acted on at the next console write or key read: keyboard emptied, "^C" and a
// line end at the cursor, end with exit code 255.
TEST_F(DosConsoleTest, BreakEndsTheProgramAtTheNextConsoleCall) {
  struct Case {
    const char* name;
    void (*call)();
  };
  const Case cases[] = {
      {"write", [] { ConsoleWrite("x"); }},
      {"line end", [] { ConsoleWriteLineEnd(); }},
      {"key test", [] { ConsoleKeyPressed(); }},
      {"key read", [] { ConsoleReadKey(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetMachine();
    ConsoleStart();
    ConsoleGotoXY(5, 3);
    // Twenty keystrokes (scan 0x39, character 0x20) are queued to show that the break empties the
    // keyboard.
    for (int i = 0; i < 20; ++i) QueueKeystroke(0x3920);
    RequestBreak();
    EXPECT_EQ(ExitCodeOf(c.call), 255);
    EXPECT_EQ(RowText(3, 5, 3), "^C ");
    // "^C" went in at (5,3), then CR LF left the cursor at column 1 of the next row.
    EXPECT_EQ(CursorPosition(), (Position{1, 4}));
    EXPECT_EQ(PendingKeystrokes(), 0u);
    EXPECT_FALSE(TheMachine().breakPending);
  }
}

// The break also ends a key read that is waiting for a key.
TEST_F(DosConsoleTest, BreakEndsAWaitingKeyRead) {
  HeadlessHost host;
  host.Break();
  ScopedHost attached(host);
  ConsoleGotoXY(1, 2);
  // No keystroke is queued, so the read waits; the break raised through the attached host ends it
  // with 255.
  EXPECT_EQ(ExitCodeOf([] { ConsoleReadKey(); }), 255);
  EXPECT_EQ(RowText(2, 1, 2), "^C");
  EXPECT_EQ(CursorPosition(), (Position{1, 3}));
}

TEST_F(DosConsoleTest, BreakIsNotActedOnByDirectScreenAccess) {
  RequestBreak();
  // These BIOS calls bypass CheckBreak, so the break stays pending.
  BiosSetCursorPosition(0, 0);
  BiosWriteCharacterAttribute('x', 0x07);
  EXPECT_TRUE(TheMachine().breakPending);
}

}  // namespace
}  // namespace pc
