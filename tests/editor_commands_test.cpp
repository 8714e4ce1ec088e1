// The editor's commands, driven through the real key loop.
#include <vector>

#include "editor/editor_loop.h"
#include "editor/glyph_grid.h"
#include "editor_fixture.h"
#include "pc/bios_keyboard.h"

namespace {

using Rows = pc::Glyph;

// The hex and decimal line beside a 1-based glyph row; row 1 sits on layout::kFirstRowValuesRow.
std::string ValueLineOf(int row) {
  return EditorTest::Text(layout::kFirstRowValuesRow + row - 1, layout::kRowValuesLeft,
                          layout::kRowValuesRight);
}

// A pixel carries the cursor mark when both its cells hold character FEh with white in the low
// nibble of the attribute.
bool MarkAt(int column, int row) {  // pixel position, 1-based
  const auto left = EditorTest::GridCell(column, row, 0);
  const auto right = EditorTest::GridCell(column, row, 1);
  return left.character == 0xFE && right.character == 0xFE &&
         (left.attribute & 0x0F) == colour::kWhite && (right.attribute & 0x0F) == colour::kWhite;
}

// Counts marked pixels over the whole grid; the cursor tests expect exactly one.
int MarkCount() {
  int marks = 0;
  for (int row = 1; row <= pc::kGlyphHeight; ++row)
    for (int column = 1; column <= pc::kGlyphWidth; ++column) marks += MarkAt(column, row);
  return marks;
}

// A pixel is drawn by the high nibble (background) of its two cells' attributes: both halves must
// agree, and light grey means lit.
bool PixelShownLit(int column, int row) {
  const auto left = EditorTest::GridCell(column, row, 0);
  const auto right = EditorTest::GridCell(column, row, 1);
  EXPECT_EQ(left.attribute & 0xF0, right.attribute & 0xF0);
  return (left.attribute >> 4) == colour::kLightGrey;
}

// Reads the glyph back from the grid: column 1 is bit 7, so a lit pixel at column 2, row 2 sets
// rows[1] to 40h.
Rows GridShown() {
  Rows rows{};
  for (int row = 1; row <= pc::kGlyphHeight; ++row)
    for (int column = 1; column <= pc::kGlyphWidth; ++column)
      if (PixelShownLit(column, row))
        rows[row - 1] |= static_cast<std::uint8_t>(0x80 >> (column - 1));
  return rows;
}

// The glyph everywhere the user sees it: rows, grid, value lines and the scratch slot agree.
void ExpectGlyphShown(const Rows& rows) {
  // GlyphRows is the editor's working copy, and Slot(0) reads glyph code 0 back from font memory.
  EXPECT_EQ(GlyphRows, rows);
  EXPECT_EQ(GridShown(), rows);
  EXPECT_EQ(EditorTest::Slot(0), rows);
  for (int row = 1; row <= pc::kGlyphHeight; ++row) {
    char expected[16];
    // A row value of 40h must read "40 h   064 d".
    std::snprintf(expected, sizeof expected, "%02X h   %03d d", rows[row - 1], rows[row - 1]);
    EXPECT_EQ(ValueLineOf(row), expected) << "value line of row " << row;
  }
}

// The active code's text, in the same hex and decimal format as a value line.
std::string ActiveCodeShown() {
  return EditorTest::Text(layout::kActiveCodeRow, layout::kActiveCodeLeft,
                          layout::kActiveCodeRight);
}

// Compared before and after keys to tell whether the font plane was written in between.
std::uint64_t FontWrites() { return pc::TheMachine().vga.planeGeneration[pc::kFontPlane]; }

// One cursor case: the keys typed from the start at (1, 1), and where the cursor must end.
struct MoveCase {
  const char* name;
  std::vector<std::uint16_t> keys;
  int column, row;
  // Cases print as their names, in test output and failure messages.
  friend void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }
};

// Parameterised over MoveCase; SetUp gives each case a fresh machine.
class CursorMoves : public EditorTest, public ::testing::WithParamInterface<MoveCase> {};

// The check runs at the key wait after the case's last key; RunKeys then appends Esc and runs the
// program.
TEST_P(CursorMoves, KeepTheCursorInsideTheGridWithOneMark) {
  const MoveCase& c = GetParam();
  for (const auto k : c.keys) host.Type(k);
  Expect([&c] {
    EXPECT_EQ(CursorColumn, c.column);
    EXPECT_EQ(CursorRow, c.row);
    EXPECT_TRUE(MarkAt(c.column, c.row));
    EXPECT_EQ(MarkCount(), 1);
  });
  RunKeys();
}

std::vector<std::uint16_t> Repeat(std::uint16_t k, int n) {
  return std::vector<std::uint16_t>(n, k);
}

// Returns a with b appended, so that key runs can be chained.
std::vector<std::uint16_t> Join(std::vector<std::uint16_t> a, const std::vector<std::uint16_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The cases cover the clamps on all four edges. Nine Rights and seventeen Downs stop at (8, 16),
// so one Left and one Up then land on (7, 15).
INSTANTIATE_TEST_SUITE_P(
    Editor, CursorMoves,
    ::testing::Values(
        MoveCase{"LeftAtColumnOne", {key::kLeft}, 1, 1}, MoveCase{"UpAtRowOne", {key::kUp}, 1, 1},
        MoveCase{"RightOnce", {key::kRight}, 2, 1}, MoveCase{"DownOnce", {key::kDown}, 1, 2},
        MoveCase{"RightStopsAtEight", Repeat(key::kRight, 12), 8, 1},
        MoveCase{"DownStopsAtSixteen", Repeat(key::kDown, 20), 1, 16},
        MoveCase{"BackFromTheCorner",
                 Join(Join(Repeat(key::kRight, 9), Repeat(key::kDown, 17)), {key::kLeft, key::kUp}),
                 7, 15},
        // Only the scan code counts: the keypad's arrows with Num Lock on too.
        MoveCase{"KeypadArrowsWithNumLock", {0x4D36, 0x5032, 0x5032}, 2, 3}),
    [](const auto& info) { return info.param.name; });

// Moving the cursor, stepping the code and F4 must leave the font plane unwritten: the count taken
// before the keys must equal the one after.
TEST_F(EditorTest, CursorKeysNeverWriteTheScratchSlot) {
  std::uint64_t before = 0;
  Expect([&] { before = FontWrites(); });
  for (const auto k : {key::kRight, key::kDown, key::kLeft, key::kUp, key::kMinus, key::kEquals,
                       key::kKeypadMinus, key::kKeypadPlus, key::kF4})
    host.Type(k);
  Expect([&] { EXPECT_EQ(FontWrites(), before); });
  RunKeys();
}

// Right then Down puts the cursor on (2, 2), and Space lights that pixel, so row index 1 becomes
// 40h; a second Space clears it again.
TEST_F(EditorTest, SpaceFlipsThePixelUnderTheCursorEverywhere) {
  host.Type(key::kRight).Type(key::kDown).Type(key::kSpace);
  Expect([] {
    Rows rows{};
    rows[1] = 0x40;
    ExpectGlyphShown(rows);
    EXPECT_TRUE(MarkAt(2, 2));  // the mark stays on the lit pixel
  });
  host.Type(key::kSpace);
  Expect([] { ExpectGlyphShown(Rows{}); });
  RunKeys();
}

// Each key that changes the glyph, Period loading glyph 2 among them, must raise the font count
// between the waits before and after it.
TEST_F(EditorTest, EveryGlyphChangeWritesTheScratchSlot) {
  constexpr std::array keys{key::kSpace, key::kF1,     key::kF3,   key::kF5,
                            key::kF6,    key::kPeriod, key::kComma};
  // The checks run while RunKeys runs, after this loop: each needs a count that outlives it.
  std::array<std::uint64_t, keys.size()> before{};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    Expect([&before, i] { before[i] = FontWrites(); });
    host.Type(keys[i]);
    Expect([&before, &keys, i] {
      EXPECT_GT(FontWrites(), before[i]) << "key " << std::hex << keys[i];
    });
  }
  RunKeys();
}

// F1 fills the glyph with successive entries of a sequence that F5 does not restart; each fill
// leaves the mark on (1, 1).
TEST_F(EditorTest, F1FillsFromTheFixedSequence) {
  const std::array<Rows, 3> expected{{
      {0x00, 0x08, 0xDC, 0x33, 0x45, 0xAB, 0x51, 0x29, 0x5F, 0x6C, 0x14, 0x79, 0x12, 0xD7, 0x0F,
       0x4B},
      {0xEA, 0x5E, 0xC6, 0x53, 0xB2, 0xD8, 0xB7, 0x4E, 0x29, 0x54, 0x77, 0x3F, 0xD3, 0x47, 0x7B,
       0x26},
      {0xDF, 0x49, 0xC5, 0xF9, 0x7E, 0xE3, 0xD3, 0x05, 0x24, 0x24, 0x80, 0x05, 0x97, 0x02, 0xC6,
       0xA6},
  }};
  for (const Rows& rows : expected) {
    host.Type(key::kF1);
    Expect([&rows] {
      ExpectGlyphShown(rows);
      EXPECT_TRUE(MarkAt(1, 1));
    });
    host.Type(key::kF5);  // clearing does not restart the sequence
  }
  RunKeys();
}

// After ResetMachine the next F1 gives the first fill again: row index 2 is DCh, as in the first
// expected glyph.
TEST_F(EditorTest, F1SequenceStartsAgainInEveryRun) {
  host.Type(key::kF1).Type(key::kF1);
  RunKeys();
  pc::ResetMachine();
  host.Type(key::kF1);
  Expect([] { EXPECT_EQ(GlyphRows[2], 0xDC); });
  RunKeys();
}

// After F1, two Downs put the cursor on row 3. F6 clears only that row (DCh becomes 00h), then F5
// clears all, and the mark stays on row 3 throughout.
TEST_F(EditorTest, F5ClearsAllAndF6OnlyTheCursorRow) {
  host.Type(key::kF1).Type(key::kDown).Type(key::kDown).Type(key::kF6);
  Expect([] {
    Rows rows{0x00, 0x08, 0x00, 0x33, 0x45, 0xAB, 0x51, 0x29,
              0x5F, 0x6C, 0x14, 0x79, 0x12, 0xD7, 0x0F, 0x4B};
    ExpectGlyphShown(rows);
    EXPECT_TRUE(MarkAt(1, 3));
  });
  host.Type(key::kF5);
  Expect([] {
    ExpectGlyphShown(Rows{});
    EXPECT_TRUE(MarkAt(1, 3));
  });
  RunKeys();
}

// Space flips bit 7 of row 1, and F3 restores the standard glyph of the active code, which starts
// at 1.
TEST_F(EditorTest, F3ReloadsTheActiveGlyphDiscardingEdits) {
  host.Type(key::kSpace).Type(key::kF3);
  Expect([] { ExpectGlyphShown(StandardGlyph(1)); });
  RunKeys();
}

// One stepping case: keys with their Shift flags, the active code expected after them, and whether
// loading a glyph replaces the earlier edit.
struct StepCase {
  const char* name;
  std::vector<std::pair<std::uint16_t, std::uint8_t>> keys;  // key code, shift flags
  int code;
  bool loadsGlyph;  // the glyph of the new code is loaded
  // Cases print as their names, in test output and failure messages.
  friend void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }
};

class ActiveCodeSteps : public EditorTest, public ::testing::WithParamInterface<StepCase> {};

// Space lights pixel (1, 1), giving the first row 80h. A case that loads a glyph must show the new
// code's standard glyph instead; any other case must keep that edit.
TEST_P(ActiveCodeSteps, StepClampAndLoadAsTheKeySays) {
  const StepCase& c = GetParam();
  host.Type(key::kSpace);  // an edit that survives unless a glyph is loaded
  for (const auto& [code, shift] : c.keys) host.Type(code, shift);
  Expect([&c] {
    EXPECT_EQ(ActiveCode, c.code);
    char shown[16];
    std::snprintf(shown, sizeof shown, "%02X h   %03d d", c.code, c.code);
    EXPECT_EQ(ActiveCodeShown(), shown);
    Rows edited{};
    edited[0] = 0x80;
    ExpectGlyphShown(c.loadsGlyph ? StandardGlyph(static_cast<std::uint8_t>(c.code)) : edited);
  });
  RunKeys();
}

// Left and right Shift are both used below, and either one steps by ten.
constexpr std::uint8_t kNoShift = 0, kLeft = key::kLeftShift, kRight = key::kRightShift;
using K = std::pair<std::uint16_t, std::uint8_t>;

// Period and Greater step by 1 and 10 and load the new glyph, while Minus, Equals and the keypad
// keys change only the code. Four Equals reach 5, and Shift-Less then clamps 5 - 10 to 1; at a
// bound a key changes nothing and loads nothing.
INSTANTIATE_TEST_SUITE_P(
    Editor, ActiveCodeSteps,
    ::testing::Values(StepCase{"GreaterLoads", {{key::kPeriod, kNoShift}}, 2, true},
                      StepCase{"LessAtOneDoesNothing", {{key::kComma, kNoShift}}, 1, false},
                      StepCase{"LessWithShiftAtOneDoesNothing", {{key::kLess, kLeft}}, 1, false},
                      StepCase{"GreaterWithShiftStepsTen", {{key::kGreater, kRight}}, 11, true},
                      StepCase{"LessWithShiftClampsToOne",
                               {{key::kEquals, kNoShift},
                                {key::kEquals, kNoShift},
                                {key::kEquals, kNoShift},
                                {key::kEquals, kNoShift},
                                {key::kLess, kLeft}},
                               1,
                               true},
                      StepCase{
                          "MinusAndPlusChangeOnlyTheCode",
                          {{key::kEquals, kNoShift}, {key::kPlus, kLeft}, {key::kMinus, kNoShift}},
                          11,
                          false},
                      StepCase{"KeypadPlusAndMinus",
                               {{key::kKeypadPlus, kNoShift},
                                {key::kKeypadPlus, kNoShift},
                                {key::kKeypadMinus, kNoShift}},
                               2,
                               false},
                      StepCase{"MinusAtOneDoesNothing", {{key::kMinus, kLeft}}, 1, false}),
    [](const auto& info) { return info.param.name; });

// Stepping near 255: 25 steps of 10 reach 251, then the guards and clamps at the top.
TEST_F(EditorTest, ActiveCodeClampsAtTheTop) {
  for (int i = 0; i < 25; ++i) host.Type(key::kPlus, key::kLeftShift);
  Expect([] { EXPECT_EQ(ActiveCode, 251); });
  // Shift-Greater from 251 clamps to 255 and loads its glyph.
  host.Type(key::kGreater, key::kLeftShift);
  Expect([] {
    EXPECT_EQ(ActiveCode, 255);
    ExpectGlyphShown(StandardGlyph(255));
  });
  // At 255, Period and Equals change nothing, so the Space flip survives: the top bit of the
  // standard glyph's first row is toggled.
  host.Type(key::kSpace).Type(key::kPeriod).Type(key::kEquals);
  Expect([] {
    EXPECT_EQ(ActiveCode, 255);
    Rows edited = StandardGlyph(255);
    edited[0] ^= 0x80;
    ExpectGlyphShown(edited);
    EXPECT_EQ(ActiveCodeShown(), "FF h   255 d");
  });
  // Shift with Minus, then with Equals, steps down and back up, ending at 255 again.
  host.Type(key::kMinus, key::kLeftShift).Type(key::kEquals, key::kLeftShift);
  Expect([] { EXPECT_EQ(ActiveCode, 255); });
  RunKeys();
}

// The Shift state counts as the command runs: a stepping key read after Shift was released
// steps by one.
TEST_F(EditorTest, ShiftIsSampledWhenTheCommandRuns) {
  // Equals is queued with no Shift state of its own, and Shift is pressed afterwards. The command
  // samples Shift as it runs, so it steps by ten, from 1 to 11.
  host.Then([] {
    pc::QueueKeystroke(key::kEquals, std::nullopt);
    pc::SetShiftFlags(key::kLeftShift);
  });
  Expect([] {
    EXPECT_EQ(ActiveCode, 11);
    // Released here so that Shift does not stay set for the rest of the script.
    pc::SetShiftFlags(0);
  });
  RunKeys();
}

// These keys are queued before the program draws its screen, and the program drops them. Neither
// F1 nor Space reaches the glyph, which stays empty.
TEST_F(EditorTest, KeysTypedBeforeTheScreenIsDrawnAreDiscarded) {
  pc::QueueKeystroke(key::kF1, 0);
  pc::QueueKeystroke(key::kSpace, 0);
  Expect([] { ExpectGlyphShown(Rows{}); });
  RunKeys();
}

}  // namespace
