/*
 * Tests the interrupt 10h services on a freshly reset machine. Results are checked mostly through
 * the display readers, which read the VGA planes and CRT controller registers, and partly through
 * the BIOS data area. Screen content is painted straight into colour text memory so that any moved
 * or cleared cell shows where it came from.
 */
#include "pc/bios_video.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "pc/bios_data_area.h"
#include "pc/display.h"
#include "pc/font_file.h"
#include "pc/machine.h"

namespace pc {
namespace {

// What a mode set clears every cell to: a space in attribute 07h.
constexpr DisplayCell kBlankCell{' ', 0x07};

std::uint8_t Bda(std::uint16_t at) { return ReadMemoryByte(kBiosDataSegment, at); }

// Fills every cell with a character and attribute that tell the cells apart.
void PaintScreen() {
  // Character 'A' + row, attribute = column: column 12 of row 5 holds 'F' in 0Ch, so a moved cell
  // names its source.
  for (int row = 0; row < kDisplayRows; ++row) {
    for (int column = 0; column < kDisplayColumns; ++column) {
      const auto at = static_cast<std::uint16_t>((row * kDisplayColumns + column) * 2);
      WriteMemoryByte(kColourTextSegment, at, static_cast<std::uint8_t>('A' + row));
      WriteMemoryByte(kColourTextSegment, at + 1, static_cast<std::uint8_t>(column));
    }
  }
}

DisplayCell Painted(int column, int row) {
  return {static_cast<std::uint8_t>('A' + row), static_cast<std::uint8_t>(column)};
}

TEST(BiosSetVideoModeTest, LeavesABlankScreenTheFontAndTheCursorAtHome) {
  // A starting shape other than the underline, so the test sees the mode set replace it.
  ResetMachine({.cursorShape = 0x0607});
  PaintScreen();
  BiosSetCursorPosition(10, 20);
  // Spoils the first line of glyph 41h in plane 2, so the font check fails unless the mode set
  // rewrites the font.
  TheMachine().vga.planes[kFontPlane][0x41 * kFontSlotSize] ^= 0xFF;

  BiosSetVideoMode(3);
  for (int row = 0; row < kDisplayRows; ++row)
    for (int column = 0; column < kDisplayColumns; ++column)
      ASSERT_EQ(ReadDisplayCell(column, row), kBlankCell) << column << "," << row;
  for (int code = 0; code < 256; ++code) {
    const auto glyph = ReadDisplayGlyph(static_cast<std::uint8_t>(code));
    const auto expected = StandardFont().Glyph(static_cast<std::uint8_t>(code));
    ASSERT_TRUE(std::equal(glyph.begin(), glyph.end(), expected.begin())) << "code " << code;
  }
  const CursorReport cursor = BiosReadCursor();
  EXPECT_EQ(cursor.startLine, 0x0D);
  EXPECT_EQ(cursor.endLine, 0x0E);
  EXPECT_EQ(cursor.row, 0);
  EXPECT_EQ(cursor.column, 0);
  EXPECT_EQ(Bda(bda::kVideoMode), 3);
  EXPECT_EQ(Bda(bda::kScreenColumns), 80);
  EXPECT_EQ(Bda(bda::kScreenRowsMinusOne), 24);
  const VgaAdapter& vga = TheMachine().vga;
  // After the mode set the map mask is 03h, planes 0 and 1, and the graphics miscellaneous
  // register is 0Eh.
  EXPECT_EQ(vga.sequencer[seq::kMapMask], 0x03);
  EXPECT_EQ(vga.graphics[gc::kMiscellaneous], 0x0E);
}

TEST(BiosSetVideoModeTest, LoadsTheStandardFontGivenToTheMachine) {
  FontBitmap font;
  // A pattern of i * 7 (mod 256), so a passing check shows the machine's own font was loaded.
  for (std::size_t i = 0; i < font.rows.size(); ++i)
    font.rows[i] = static_cast<std::uint8_t>(i * 7);
  ResetMachine({.standardFont = &font});
  TheMachine().vga.planes[kFontPlane][0] ^= 0xFF;
  BiosSetVideoMode(3);
  for (int code = 0; code < 256; ++code) {
    const auto glyph = ReadDisplayGlyph(static_cast<std::uint8_t>(code));
    ASSERT_TRUE(
        std::equal(glyph.begin(), glyph.end(), font.Glyph(static_cast<std::uint8_t>(code)).begin()))
        << "code " << code;
    // The rest of each 32-byte slot is empty.
    for (std::uint32_t line = kGlyphHeight; line < kFontSlotSize; ++line)
      ASSERT_EQ(TheMachine().vga.planes[kFontPlane][code * kFontSlotSize + line], 0);
  }
}

TEST(BiosSetVideoModeTest, ModeDecidesColumnsAndScreenSegment) {
  struct Case {
    std::uint8_t mode, columns;
    std::uint16_t segment;
  };
  constexpr auto kCases = std::to_array<Case>({
      /* 0 */ {0, 40, kColourTextSegment},
      /* 1 */ {1, 40, kColourTextSegment},
      /* 2 */ {2, 80, kColourTextSegment},
      /* 3 */ {3, 80, kColourTextSegment},
      /* 4 */ {7, 80, kMonoTextSegment},
  });
  // Keeps the case count in step with the numbered cases.
  static_assert(kCases.size() == 5);
  for (const Case& c : kCases) {
    SCOPED_TRACE(int{c.mode});
    // The machine is reset straight into each mode; the word at offset 0 must then be a space in
    // 07h at that mode's segment.
    ResetMachine({.videoMode = c.mode});
    EXPECT_EQ(BiosScreenColumns(), c.columns);
    EXPECT_EQ(BiosTextSegment(), c.segment);
    // The screen is there, blank, where the mode puts it.
    EXPECT_EQ(ReadMemoryWord(c.segment, 0), 0x0720);
  }
}

TEST(BiosCursorTest, PositionGoesToTheDataAreaAndTheCrtController) {
  ResetMachine();
  // The last cell: its location, 1999, is below 80 * 25, so the cursor stays visible.
  BiosSetCursorPosition(24, 79);
  EXPECT_EQ(Bda(bda::kCursorPositionPage0), 79);
  EXPECT_EQ(Bda(bda::kCursorPositionPage0 + 1), 24);
  const DisplayCursor cursor = ReadDisplayCursor();
  EXPECT_EQ(cursor.column, 79);
  EXPECT_EQ(cursor.row, 24);
  EXPECT_TRUE(cursor.visible);
}

TEST(BiosCursorTest, ShapeDecidesVisibility) {
  struct Case {
    std::uint8_t start, end;
    bool visible;
  };
  // Case 2 sets the disable bit; case 3 has a start of 16, not below kGlyphHeight; case 4 has a
  // start below its end. Each of these makes ReadDisplayCursor report the cursor hidden.
  constexpr auto kCases = std::to_array<Case>({
      /* 0 */ {0x0D, 0x0E, true},   // underline
      /* 1 */ {0x00, 0x0F, true},   // block
      /* 2 */ {0x20, 0x07, false},  // disable bit
      /* 3 */ {0x10, 0x00, false},  // start past the last scan line
      /* 4 */ {0x08, 0x04, false},  // start below end
  });
  static_assert(kCases.size() == 5);
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << int{c.start} << "/" << int{c.end});
    ResetMachine();
    BiosSetCursorType(c.start, c.end);
    const CursorReport report = BiosReadCursor();
    // The report gives back the values as passed, not the masked register values.
    EXPECT_EQ(report.startLine, c.start);
    EXPECT_EQ(report.endLine, c.end);
    EXPECT_EQ(Bda(bda::kCursorShape), c.end);
    EXPECT_EQ(Bda(bda::kCursorShape + 1), c.start);
    EXPECT_EQ(ReadDisplayCursor().visible, c.visible);
  }
}

TEST(BiosScrollUpTest, MovesOnlyTheWindowAndBlanksInTheGivenAttribute) {
  struct Case {
    const char* name;
    std::uint8_t lines;
    int shift;  // rows the content moves up
  };
  // A window of rows 3..7 is 5 rows high, so 0 lines and 9 lines both move content by 5, blanking
  // the window.
  const Case cases[] = {
      {"one line", 1, 1},
      {"two lines", 2, 2},
      {"zero blanks the window", 0, 5},
      {"more lines than rows blanks the window", 9, 5},
  };
  constexpr int kTop = 3, kLeft = 10, kBottom = 7, kRight = 20;
  constexpr std::uint8_t kNewAttribute = 0x1F;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetMachine();
    PaintScreen();
    BiosScrollUp(c.lines, kTop, kLeft, kBottom, kRight, kNewAttribute);
    // The whole screen is checked, so a write outside the window also fails the test.
    for (int row = 0; row < kDisplayRows; ++row) {
      for (int column = 0; column < kDisplayColumns; ++column) {
        const bool inside = row >= kTop && row <= kBottom && column >= kLeft && column <= kRight;
        DisplayCell expected = Painted(column, row);
        if (inside) {
          // With shift 2, row 5 expects the painting of row 7, and rows 6 and 7 expect a space in
          // 1Fh.
          expected = row + c.shift <= kBottom ? Painted(column, row + c.shift)
                                              : DisplayCell{' ', kNewAttribute};
        }
        ASSERT_EQ(ReadDisplayCell(column, row), expected) << column << "," << row;
      }
    }
  }
}

TEST(BiosWriteCharacterAttributeTest, WritesAtTheCursorWithoutMovingIt) {
  ResetMachine();
  BiosSetCursorPosition(4, 6);
  BiosWriteCharacterAttribute('Q', 0x4E);
  // DisplayCell compares character and attribute; ReadDisplayCell takes column then row.
  EXPECT_EQ(ReadDisplayCell(6, 4), (DisplayCell{'Q', 0x4E}));
  EXPECT_EQ(BiosReadCursor().column, 6);
  EXPECT_EQ(BiosReadCursor().row, 4);
}

}  // namespace
}  // namespace pc
