// The screen the editor draws: every cell of the first screen, and the sign-off.
#include <string_view>

#include "common/program_texts.h"
#include "editor_fixture.h"
#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/cp437.h"

namespace {

// The first screen as the user sees it; '@' stands for character 0, the scratch slot.
// clang-format off
constexpr auto kFirstScreen = std::to_array<std::string_view>({
    /*  1 */ " Brelvo v1.1: Runeloom                                                          ",
    /*  2 */ "╔═[ Edit ]═══════╦═[ Values ]═══╗  ╔═[ Test ]═══════╗  ╔══[ Functions ]════════╗",
    /*  3 */ "║■■              ║ 00 h   000 d ║  ║                ║  ║                       ║",
    /*  4 */ "║                ║ 00 h   000 d ║  ║    @      @    ║  ║  F1 - Random fill     ║",
    /*  5 */ "║                ║ 00 h   000 d ║  ║                ║  ║  F2 - Save char       ║",
    /*  6 */ "║                ║ 00 h   000 d ║  ║  @@@@@  @@@@@  ║  ║  F3 - Load active ch. ║",
    /*  7 */ "║                ║ 00 h   000 d ║  ║  @@@@@  @@@@@  ║  ║  F5 - Clear all       ║",
    /*  8 */ "║                ║ 00 h   000 d ║  ║  @@@@@  @@@@@  ║  ║  F6 - Clear row       ║",
    /*  9 */ "║                ║ 00 h   000 d ║  ║                ║  ║                       ║",
    /* 10 */ "║                ║ 00 h   000 d ║  ╚════════════════╝  ╚═══════════════════════╝",
    /* 11 */ "║                ║ 00 h   000 d ║  ╔═[ Help ]══════════════════════════════════╗",
    /* 12 */ "║                ║ 00 h   000 d ║  ║  Corsor keys - moves pointer              ║",
    /* 13 */ "║                ║ 00 h   000 d ║  ║  Spacebar    - pixel on/off               ║",
    /* 14 */ "║                ║ 00 h   000 d ║  ║  - +         - change active char         ║",
    /* 15 */ "║                ║ 00 h   000 d ║  ║  < >         - change act. ch. (auto load)║",
    /* 16 */ "║                ║ 00 h   000 d ║  ╚═══════════════════════════════════════════╝",
    /* 17 */ "║                ║ 00 h   000 d ║  Active char: 01 h   001 d                    ",
    /* 18 */ "║                ║ 00 h   000 d ║  Message:                                     ",
    /* 19 */ "╚════════════════╩══════════════╝                                               ",
    /* 20 */ "╔═[ BRELV.OUT ]════════════════════════════════════════════════════════════════╗",
    /* 21 */ "║                                                                              ║",
    /* 22 */ "║                                                                              ║",
    /* 23 */ "║                                                                              ║",
    /* 24 */ "║                                                                              ║",
    /* 25 */ "╚══════════════════════════════════════════════════════════════════════════════╝",
});
// clang-format on
static_assert(kFirstScreen.size() == 25);

// One row of UTF-8 as code page 437 bytes, '@' as character 0.
std::string ScreenBytes(std::string_view utf8) {
  // The code assumes well-formed UTF-8: the length comes from the lead byte alone, and
  // continuation bytes are not checked.
  std::string bytes;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The lead byte is masked to its payload bits: 0x1F for 2 bytes, 0x0F for 3, 0x07 for 4. For
    // example, '═' is E2 95 90, which gives 0x2, then 0x95, then 0x2550.
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (int k = 1; k < length; ++k) c = (c << 6) | (utf8[i + k] & 0x3F);
    i += length;
    // A character with no code page 437 byte becomes '?', which would then show up as a mismatch
    // in the cell comparison.
    bytes.push_back(c == U'@' ? '\0' : static_cast<char>(pc::UnicodeToCp437(c).value_or('?')));
  }
  return bytes;
}

// Cells outside these three areas are expected in the plain 0x07. The area from rows 4 to 8 and
// columns 39 to 43 covers the left preview, which is drawn in reverse video.
std::uint8_t ExpectedAttribute(int column, int row) {
  if (row == layout::kTitleRow) return 0x7F;                              // title bar
  if (row >= 4 && row <= 8 && column >= 39 && column <= 43) return 0x70;  // left preview
  if (row == layout::kGridTop && (column == layout::kGridLeft || column == layout::kGridLeft + 1))
    return 0x0F;  // grid cursor mark
  return 0x07;
}

// All 2000 cells are compared one by one, both character and attribute. A row that does not decode
// to 80 bytes stops the check, since the column comparisons would all be shifted.
TEST_F(EditorTest, FirstScreenMatchesTheLayoutCellForCell) {
  Expect([] {
    for (int row = 1; row <= 25; ++row) {
      const std::string expected = ScreenBytes(kFirstScreen[row - 1]);
      ASSERT_EQ(expected.size(), 80u) << "row " << row;
      for (int column = 1; column <= 80; ++column) {
        const pc::DisplayCell cell = Cell(column, row);
        EXPECT_EQ(cell.character, static_cast<std::uint8_t>(expected[column - 1]))
            << "character at column " << column << ", row " << row;
        EXPECT_EQ(cell.attribute, ExpectedAttribute(column, row))
            << "attribute at column " << column << ", row " << row;
      }
    }
    // During editing the text cursor is hidden; only the prompt shows it.
    EXPECT_FALSE(pc::ReadDisplayCursor().visible);
  });
  EXPECT_EQ(RunKeys(), 0);
}

// Character 0 is the scratch slot that the preview cells display, and it starts with all rows
// zero.
TEST_F(EditorTest, PreviewCellsShowAnEmptyScratchGlyphAtStart) {
  Expect([] { EXPECT_EQ(Slot(0), (pc::Glyph{})); });
  RunKeys();
}

TEST_F(EditorTest, EscSignsOffOnAPlainScreenWithExitCodeZero) {
  host.Type(key::kSpace);  // an edited scratch slot is replaced by the standard glyph again
  EXPECT_EQ(RunKeys(), 0);
  EXPECT_EQ(Text(1), std::string(80, ' '));
  // The sign-off is followed by a space: the rest of row 2 stays blank.
  EXPECT_EQ(Text(2, 1, static_cast<int>(kSignOff.size()) + 1), std::string(kSignOff) + " ");
  for (int row = 3; row <= 25; ++row) EXPECT_EQ(Text(row), std::string(80, ' ')) << row;
  EXPECT_EQ(Cell(1, 2).attribute, 0x07);
  const pc::DisplayCursor cursor = pc::ReadDisplayCursor();
  // These values are zero-based, so the cursor rests at the start of the line below the sign-off.
  EXPECT_EQ(cursor.column, 0);
  EXPECT_EQ(cursor.row, 2);
  EXPECT_TRUE(cursor.visible);  // the shape the program started with
  EXPECT_EQ(pc::BiosReadCursor().startLine, 0x0D);
  EXPECT_EQ(pc::BiosReadCursor().endLine, 0x0E);
  EXPECT_EQ(Slot(0), StandardGlyph(0));
}

TEST_F(EditorTest, KeysTypedAfterEscAreDiscardedBySignOff) {
  // Esc and a key typed right behind it reach the buffer together.
  host.Then([] {
    pc::QueueKeystroke(key::kEsc, 0);
    pc::QueueKeystroke(key::kF1, 0);
  });
  EXPECT_EQ(Run(), 0);
  // Sign-off empties the keyboard buffer, so F1 is neither acted on nor left behind.
  EXPECT_EQ(pc::PendingKeystrokes(), 0u);
}

}  // namespace
