/*
 * Drives EditLine on an emulated PC through a headless host. Keys given to Type are fed to the
 * field as it waits for input, and checks given to Then run at that point in the key sequence, so
 * a test can inspect the screen or cursor mid-edit. SetUp resets the machine, attaches the host,
 * sets white on blue and fills rows 4 to 6 with a backdrop that differs per column. Run queues the
 * keys, loads the initial text and calls EditLine; ExpectField and ExpectCursorOn then check the
 * cells and cursor. Parameterised suites cover the ending keys, preselection, editing and keypad
 * keys.
 */
#include "lineinput/line_input.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/display.h"
#include "pc/key_codes.h"
#include "pc/machine.h"
#include "support/headless_host.h"

namespace {

// Key codes as the BIOS reports them: scan code high, character low.
using pc::PcKey;
constexpr std::uint16_t kEnter = pc::PlainKeyCode(PcKey::kEnter);
// Ctrl+Enter keeps Enter's scan code, and EditLine decides acceptance from the scan code alone;
// BiosKeyCode returns an optional, which is dereferenced here.
constexpr std::uint16_t kCtrlEnter = *pc::BiosKeyCode(PcKey::kEnter, {.ctrl = true});
constexpr std::uint16_t kEsc = pc::PlainKeyCode(PcKey::kEscape);
constexpr std::uint16_t kBackspace = pc::PlainKeyCode(PcKey::kBackspace);
constexpr std::uint16_t kCtrlBackspace = *pc::BiosKeyCode(PcKey::kBackspace, {.ctrl = true});
// The low byte is at or above 20h, so the field types it before the Backspace scan code acts.
static_assert(kCtrlBackspace == 0x0E7F);
// Tab's character is below 20h and its scan code is in no row of the field's table, so it changes
// nothing.
constexpr std::uint16_t kTab = pc::PlainKeyCode(PcKey::kTab);
constexpr std::uint16_t kF1 = pc::PlainKeyCode(PcKey::kF1);
constexpr std::uint16_t kUp = pc::PlainKeyCode(PcKey::kUp);
constexpr std::uint16_t kHome = pc::PlainKeyCode(PcKey::kHome);
constexpr std::uint16_t kEnd = pc::PlainKeyCode(PcKey::kEnd);
constexpr std::uint16_t kLeft = pc::PlainKeyCode(PcKey::kLeft);
constexpr std::uint16_t kRight = pc::PlainKeyCode(PcKey::kRight);
constexpr std::uint16_t kInsert = pc::PlainKeyCode(PcKey::kInsert);
constexpr std::uint16_t kDelete = pc::PlainKeyCode(PcKey::kDelete);
// Keypad keys with Num Lock on: the digit or point with the navigation key's scan code.
constexpr std::uint16_t kPad7 = pc::ShiftedKeyCode(PcKey::kKeypad7);
constexpr std::uint16_t kPad1 = pc::ShiftedKeyCode(PcKey::kKeypad1);
constexpr std::uint16_t kPad4 = pc::ShiftedKeyCode(PcKey::kKeypad4);
constexpr std::uint16_t kPad6 = pc::ShiftedKeyCode(PcKey::kKeypad6);
constexpr std::uint16_t kPad0 = pc::ShiftedKeyCode(PcKey::kKeypad0);
constexpr std::uint16_t kPadPoint = pc::ShiftedKeyCode(PcKey::kKeypadPoint);

// The attribute the field draws preselected text in.
constexpr std::uint8_t kPreselected = 0x70;
constexpr std::uint8_t kTextAttribute = 0x1F;  // white on blue, set by the fixture
constexpr std::uint16_t kStartShape = 0x0D0E;  // the machine's cursor shape at power-on
constexpr std::uint16_t kOverwriteShape = 0x0004;
constexpr std::uint16_t kHiddenShape = 0x1000;

constexpr std::uint8_t kColumn = 10;
constexpr std::uint8_t kRow = 5;

// The key code of a plain typed character, scan code left out: the field goes by the
// character alone.
constexpr std::uint16_t Char(char c) { return static_cast<std::uint8_t>(c); }

std::uint16_t CursorShape() {
  const pc::CursorReport c = pc::BiosReadCursor();
  // Packs the start line into the high byte and the end line into the low byte, the form the shape
  // constants use.
  return static_cast<std::uint16_t>((c.startLine << 8) | c.endLine);
}

// 0-based column and row of the hardware cursor.
std::pair<int, int> CursorCell() {
  const pc::DisplayCursor c = pc::ReadDisplayCursor();
  return {c.column, c.row};
}

// What lies under the field before it opens: a recognisable character and attribute per
// column, never one the tests type or draw with.
pc::DisplayCell Backdrop(int column) {
  // For example, column 10 gives character 0xBA and attribute 0x42.
  return {static_cast<std::uint8_t>(0xB0 + column % 16),
          static_cast<std::uint8_t>(0x40 + column % 8)};
}

// Takes 1-based coordinates, as EditLine does, and converts them for ReadDisplayCell, which is
// 0-based.
pc::DisplayCell CellAt(int column, int row) { return pc::ReadDisplayCell(column - 1, row - 1); }

class EditLineTest : public testing::Test {
 protected:
  // Powering the machine on detaches any host, so the host is attached afterwards.
  void SetUp() override {
    pc::ResetMachine();
    pc::AttachHost(&host_);
    InitConsole();
    // The low nibble is the foreground and the high nibble the background: 0x1F gives 0x0F on
    // 0x01.
    SetTextColors(kTextAttribute & 0x0F, kTextAttribute >> 4);
    // Fills the rows above and below the field too, so ExpectField can show they stay untouched.
    for (int row = kRow - 1; row <= kRow + 1; ++row) {
      for (int column = 1; column <= 80; ++column) {
        const pc::DisplayCell cell = Backdrop(column);
        WriteCell(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row), cell.character,
                  cell.attribute);
      }
    }
  }

  // Types the keys, then runs the field.
  bool Run(std::string initial, const std::vector<std::uint16_t>& keys, std::uint8_t width = 8,
           std::uint8_t column = kColumn) {
    for (const std::uint16_t key : keys) host_.Type(key);
    text_ = ShortString(initial);
    // The capacity is the string's maximum length, so any cutting comes only from the width.
    const bool result = EditLine(column, kRow, width, text_, ShortString::kMaxLength);
    // Leftover keys mean Enter or Esc was consumed before the last queued key.
    EXPECT_EQ(host_.Remaining(), 0u) << "the field ended before all keys were typed";
    return result;
  }

  // The field's invariant: the text from column on in the attribute, the backdrop after it up
  // to the field's end, the untouched backdrop past it.
  void ExpectField(std::uint8_t attribute, int width = 8, int column = kColumn) {
    const std::string text = text_.ToString();
    for (int i = 0; i < width; ++i) {
      const pc::DisplayCell cell = CellAt(column + i, kRow);
      if (i < static_cast<int>(text.size())) {
        EXPECT_EQ(cell, (pc::DisplayCell{static_cast<std::uint8_t>(text[i]), attribute}))
            << "text cell " << i;
      } else {
        EXPECT_EQ(cell, Backdrop(column + i)) << "cell " << i << " after the text";
      }
    }
    // A field ending at column 80, such as width 10 from column 71, has no cell after it.
    if (column + width <= 80) {
      EXPECT_EQ(CellAt(column + width, kRow), Backdrop(column + width));
    }
    for (int c = 1; c <= 80; ++c) {
      EXPECT_EQ(CellAt(c, kRow - 1), Backdrop(c));
      EXPECT_EQ(CellAt(c, kRow + 1), Backdrop(c));
    }
  }

  // The cursor on the field's position pos (1-based).
  void ExpectCursorOn(int pos, int column = kColumn) {
    // Position pos lies at 1-based column column + pos - 1, so the 0-based cursor is column + pos
    // - 2; position 1 at column 10 is (9, 4).
    EXPECT_EQ(CursorCell(), std::make_pair(column + pos - 2, kRow - 1));
  }

  void TearDown() override { pc::AttachHost(nullptr); }

  pc::HeadlessHost host_;
  ShortString text_;
};

TEST_F(EditLineTest, EnterFirstKeepsTheTextCutToWidthAndPreselected) {
  // "HELLOWORLD" cut to width 5 is "HELLO", so the cursor stands on position 6, 1-based column 15,
  // 0-based 14.
  host_.Then([] { EXPECT_EQ(CursorCell(), std::make_pair(kColumn + 5 - 1, kRow - 1)); });
  EXPECT_TRUE(Run("HELLOWORLD", {kEnter}, 5));
  EXPECT_EQ(text_, "HELLO");
  ExpectField(kPreselected, 5);
}

struct EndingCase {
  std::uint16_t key;
  bool accepted;
  friend void PrintTo(const EndingCase& c, std::ostream* os) {
    *os << "key " << std::hex << c.key << std::dec << (c.accepted ? " accepts" : " cancels");
  }
};

class EditLineEnding : public EditLineTest, public testing::WithParamInterface<EndingCase> {};

TEST_P(EditLineEnding, KeepsTheEditsAndTellsTheKey) {
  // End leaves preselection, so 'c' is appended rather than replacing the text, and only then does
  // the ending key arrive.
  EXPECT_EQ(Run("ab", {kEnd, Char('c'), GetParam().key}), GetParam().accepted);
  EXPECT_EQ(text_, "abc");
  ExpectField(kTextAttribute);
}

INSTANTIATE_TEST_SUITE_P(EditLineKeys, EditLineEnding,
                         testing::Values(EndingCase{kEnter, true},
                                         // Enter's scan code with a control character.
                                         EndingCase{kCtrlEnter, true}, EndingCase{kEsc, false}));

// One row per case; the name also serves as the test's name.
struct EditCase {
  const char* name;
  const char* initial;
  std::uint8_t width;
  std::vector<std::uint16_t> keys;  // Enter follows
  const char* expected;
  int cursorPos;  // FieldPos at the end
  bool stillPreselected;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class EditLineCases : public EditLineTest, public testing::WithParamInterface<EditCase> {};

TEST_P(EditLineCases, GivesTextCursorAndCells) {
  const EditCase& c = GetParam();
  EXPECT_TRUE(Run(c.initial, c.keys, c.width));
  EXPECT_EQ(text_.ToString(), c.expected);
  ExpectField(c.stillPreselected ? kPreselected : kTextAttribute, c.width);
  ExpectCursorOn(c.cursorPos);
}

// Every case ends accepted, since GivesTextCursorAndCells expects Run to return true.
std::vector<EditCase> WithEnter(std::vector<EditCase> cases) {
  for (EditCase& c : cases) c.keys.push_back(kEnter);
  return cases;
}

// Preselected "abc" starts with the cursor on position 4. Left first ends preselection and then
// steps to 3. A semicolon or brace empties the field and is then dropped, leaving "" with the
// cursor on 1. Insert, Tab, F1 and Up never touch preselection.
INSTANTIATE_TEST_SUITE_P(
    EditLinePreselection, EditLineCases,
    testing::ValuesIn(WithEnter({
        {"TypedCharacterReplacesText", "abc", 8, {Char('x')}, "x", 2, false},
        {"SemicolonOnlyEmpties", "abc", 8, {Char(';')}, "", 1, false},
        {"BraceOnlyEmpties", "abc", 8, {Char('}')}, "", 1, false},
        {"SpaceReplacesText", "abc", 8, {Char(' ')}, " ", 2, false},
        {"RightOnlyEndsPreselection", "abc", 8, {kRight}, "abc", 4, false},
        {"LeftMovesOntoLastCharacter", "abc", 8, {kLeft}, "abc", 3, false},
        {"HomeMovesToStart", "abc", 8, {kHome}, "abc", 1, false},
        {"EndStaysAtEnd", "abc", 8, {kEnd}, "abc", 4, false},
        {"BackspaceEmpties", "abc", 8, {kBackspace}, "", 1, false},
        {"DeleteEmpties", "abc", 8, {kDelete}, "", 1, false},
        {"BackspaceThenTyping", "abc", 8, {kBackspace, Char('z')}, "z", 2, false},
        {"InsertKeepsPreselection", "abc", 8, {kInsert, kInsert}, "abc", 4, true},
        {"TabChangesNothing", "abc", 8, {kTab}, "abc", 4, true},
        {"F1ChangesNothing", "abc", 8, {kF1}, "abc", 4, true},
        {"UpChangesNothing", "abc", 8, {kUp}, "abc", 4, true},
    })),
    [](const auto& info) { return std::string(info.param.name); });

// Traced for OverwriteReplaces: Home puts the cursor on 1, Insert switches to overwrite, 'x'
// replaces 'a' and moves to 2, and 'y' replaces 'b', giving "xycd" with the cursor on 3. A full
// field in insert mode refuses a character outright. At its end, overwrite has nothing to delete,
// so it refuses too.
INSTANTIATE_TEST_SUITE_P(
    EditLineEditing, EditLineCases,
    testing::ValuesIn(WithEnter({
        {"InsertsAtCursor", "ab", 5, {kHome, Char('x')}, "xab", 2, false},
        {"OverwriteReplaces", "abcd", 5, {kHome, kInsert, Char('x'), Char('y')}, "xycd", 3, false},
        {"OverwriteAppendsAtEnd", "ab", 5, {kEnd, kInsert, Char('x')}, "abx", 4, false},
        {"FullFieldIgnoresInsert", "abc", 3, {kHome, Char('x')}, "abc", 1, false},
        {"FullFieldOverwriteReplaces", "abc", 3, {kHome, kInsert, Char('x')}, "xbc", 2, false},
        {"FullFieldOverwriteAtEndIgnores", "abc", 3, {kEnd, kInsert, Char('x')}, "abc", 4, false},
        {"LeftStopsAtStart", "ab", 5, {kHome, kLeft}, "ab", 1, false},
        {"RightStopsAtEnd", "ab", 5, {kHome, kRight, kRight, kRight}, "ab", 3, false},
        {"BackspaceAtStartDoesNothing", "ab", 5, {kHome, kBackspace}, "ab", 1, false},
        {"DeleteAtEndDoesNothing", "ab", 5, {kEnd, kDelete}, "ab", 3, false},
        {"BackspaceInMiddle", "abcd", 5, {kLeft, kLeft, kBackspace}, "acd", 2, false},
        {"DeleteInMiddle", "abcd", 5, {kLeft, kLeft, kDelete}, "abd", 3, false},
        {"HighCharacters",
         "",
         5,
         {Char('\x80'), Char('\xE1'), Char('\xFF')},
         "\x80\xE1\xFF",
         4,
         false},
    })),
    [](const auto& info) { return std::string(info.param.name); });

// A key that types a character then still acts by its scan code: the keypad with Num Lock on
// types its digit or point and then acts as Home, End, Left, Right, Insert or Delete.
INSTANTIATE_TEST_SUITE_P(
    EditLineKeypad, EditLineCases,
    testing::ValuesIn(WithEnter({
        {"FourStepsBack", "Char #1", 20, {kEnd, kPad4, Char('Z')}, "Char #1Z4", 9, false},
        {"SixStepsRight", "", 8, {Char('a'), kHome, kPad6, Char('x')}, "6ax", 4, false},
        {"SevenGoesHome", "", 8, {Char('a'), kPad7, Char('x')}, "xa7", 2, false},
        {"OneGoesToTheEnd", "", 8, {Char('a'), kLeft, kPad1, Char('x')}, "1ax", 4, false},
        {"PointDeletesNext", "", 8, {Char('a'), Char('b'), kLeft, kPadPoint}, "a.", 3, false},
        {"ZeroSwitchesToOverwrite", "", 8, {kPad0, kHome, Char('1')}, "1", 2, false},
        {"FourInOverwriteMode", "abc", 8, {kInsert, kHome, kPad4, Char('x')}, "xbc", 2, false},
        {"PointInOverwriteMode", "abc", 8, {kInsert, kHome, kPadPoint}, ".c", 2, false},
        // A full field finishes the key before its scan code is looked at.
        {"FullFieldIgnoresTheWholeKey", "abc", 3, {kEnd, kPad4}, "abc", 4, false},
        // Ctrl+Backspace types 7Fh, and its Backspace scan code deletes it again.
        {"CtrlBackspaceLeavesNoControlCharacter", "ab", 8, {kEnd, kCtrlBackspace}, "ab", 3, false},
        {"CtrlBackspaceWhilePreselectedEmpties", "ab", 8, {kCtrlBackspace}, "", 1, false},
    })),
    [](const auto& info) { return std::string(info.param.name); });

// The first 0 goes into the empty text and switches to overwrite. The second stands past the text,
// so nothing is replaced and it is appended, giving "00"; its scan code then switches back to
// insert.
TEST_F(EditLineTest, KeypadZeroSwitchesTheModeEachTime) {
  host_.Type(kPad0).Then([] { EXPECT_EQ(CursorShape(), kOverwriteShape); });
  host_.Type(kPad0).Then([] { EXPECT_EQ(CursorShape(), kStartShape); });
  EXPECT_TRUE(Run("", {kEnter}));
  EXPECT_EQ(text_, "00");
}

// From "abcd", Backspace at the end removes 'd' and restores the fourth cell. Then Home and Delete
// remove 'a', the text is rewritten, and the third cell shows the backdrop again.
TEST_F(EditLineTest, BackspaceAndDeleteRestoreTheCellRightOfTheText) {
  host_.Type(kEnd).Type(kBackspace).Then([this] {
    EXPECT_EQ(text_, "abc");
    EXPECT_EQ(CellAt(kColumn + 3, kRow), Backdrop(kColumn + 3));
    EXPECT_EQ(CellAt(kColumn + 2, kRow), (pc::DisplayCell{'c', kTextAttribute}));
  });
  host_.Type(kHome).Type(kDelete).Then([this] {
    EXPECT_EQ(text_, "bc");
    EXPECT_EQ(CellAt(kColumn + 2, kRow), Backdrop(kColumn + 2));
    ExpectCursorOn(1);
  });
  EXPECT_TRUE(Run("abcd", {kEnter}, 6));
  ExpectField(kTextAttribute, 6);
}

// Width 0 cuts the initial text to "". Each typed character first empties the preselected field
// and is then refused, because length 0 already reaches the width.
TEST_F(EditLineTest, WidthZeroTakesNoCharacter) {
  EXPECT_TRUE(Run("abc", {Char('x'), Char('y'), kEnter}, 0));
  EXPECT_EQ(text_, "");
  ExpectField(kTextAttribute, 0);
  ExpectCursorOn(1);
}

// Width 200 counts as 80 and the text is cut to 80, so the cursor would go to column 81 and stays
// at the top left. Left moves to position 80, 'x' is refused by the full field, and two Backspaces
// remove characters 79 and 78, leaving 78.
TEST_F(EditLineTest, WidthAbove80CountsAs80) {
  // The full text puts the cursor past the screen: it stays at the top left.
  host_.Then([] { EXPECT_EQ(CursorCell(), std::make_pair(0, 0)); });
  EXPECT_TRUE(
      Run(std::string(100, 'w'), {kLeft, Char('x'), kBackspace, kBackspace, kEnter}, 200, 1));
  EXPECT_EQ(text_.ToString(), std::string(78, 'w'));
  ExpectField(kTextAttribute, 80, 1);
}

TEST_F(EditLineTest, CursorStaysWherePastTheLastColumn) {
  // Ten cells from 71 end at column 80, so full text puts position 11 at column 81, past the
  // screen.
  constexpr std::uint8_t kLastFieldColumn = 71;  // cells 71..80
  GotoPosition(3, 4);
  // The cursor placed by GotoPosition(3, 4) stays put while the full preselected text would place
  // it past the screen.
  host_.Then([] { EXPECT_EQ(CursorCell(), std::make_pair(2, 3)) << "full text: cursor unmoved"; });
  host_.Type(kBackspace);  // empties the preselected field, cursor to its start
  for (char c = '0'; c <= '8'; ++c) host_.Type(Char(c));
  // After nine characters, position 10 is column 80, 0-based 79.
  host_.Then([] { EXPECT_EQ(CursorCell(), std::make_pair(79, kRow - 1)); });
  // The tenth character moves position 11 past the screen, so the cursor stays on column 80.
  host_.Type(Char('9')).Then([] { EXPECT_EQ(CursorCell(), std::make_pair(79, kRow - 1)); });
  EXPECT_TRUE(Run("abcdefghij", {kEnter}, 10, kLastFieldColumn));
  EXPECT_EQ(text_, "0123456789");
  ExpectField(kTextAttribute, 10, kLastFieldColumn);
}

TEST_F(EditLineTest, CursorShapeFollowsModeAndEntryShapeReturns) {
  // The hidden shape is what EditLine reads on entry and sets again on exit, even though the field
  // shows the start shape while it runs.
  HideCursor();
  host_.Then([] { EXPECT_EQ(CursorShape(), kStartShape); });
  host_.Type(kInsert).Then([] { EXPECT_EQ(CursorShape(), kOverwriteShape); });
  host_.Type(kInsert).Then([] { EXPECT_EQ(CursorShape(), kStartShape); });
  // The third Insert leaves overwrite on when Enter comes, yet the entry shape still returns.
  EXPECT_TRUE(Run("ab", {kInsert, kEnter}));
  EXPECT_EQ(CursorShape(), kHiddenShape);
}

TEST_F(EditLineTest, EveryCallStartsInInsertMode) {
  // This run ends in overwrite mode and cancels; the next call must still begin in insert mode.
  EXPECT_FALSE(Run("ab", {kInsert, kEsc}));
  EXPECT_EQ(CursorShape(), kStartShape);
  // A stray key before the next call: the field flushes it.
  pc::QueueKeystroke(Char('q'));
  host_.Then([] { EXPECT_EQ(CursorShape(), kStartShape); });
  EXPECT_TRUE(Run("ab", {kLeft, Char('x'), kEnter}));
  EXPECT_EQ(text_, "axb");
}

TEST_F(EditLineTest, KeysTypedBeforeTheFieldOpensAreFlushed) {
  // More than the BIOS buffer's 15 keys, so some still wait behind it.
  for (int i = 0; i < 20; ++i) pc::QueueKeystroke(Char('x'));
  pc::QueueKeystroke(kEnter);
  EXPECT_FALSE(Run("ab", {kEsc}));
  EXPECT_EQ(text_, "ab");
  ExpectField(kPreselected);
  EXPECT_EQ(pc::PendingKeystrokes(), 0u);
}

TEST_F(EditLineTest, KeysLeftAfterEnterAreFlushed) {
  host_.Then([] {
    // Queued while the field runs: the Enter ends it, and EditLine's closing flush removes the
    // 'z'.
    pc::QueueKeystroke(kEnter);
    pc::QueueKeystroke(Char('z'));
  });
  EXPECT_TRUE(Run("ab", {}));
  EXPECT_EQ(pc::PendingKeystrokes(), 0u);
}

}  // namespace
