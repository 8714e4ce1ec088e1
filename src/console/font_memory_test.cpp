// TransferGlyph: the one place the program reaches the font in plane 2 of the adapter.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "console/console.h"
#include "pc/bios_video.h"
#include "pc/display.h"
#include "pc/dos_console.h"
#include "pc/font_file.h"
#include "pc/machine.h"
#include "pc/ports.h"

namespace {

using Glyph = pc::Glyph;
using pc::Plane;

// Only direction 1 reads the slot into the buffer; TransferGlyph treats every other value as a
// write.
constexpr std::uint8_t kReadFromFont = 1;

// Rows that differ with the seed and from row to row: byte i is seed × 31 + i × 17 + 1, kept to 8
// bits, so Pattern(0) runs 01h, 12h, 23h.
Glyph Pattern(std::uint8_t seed) {
  Glyph rows{};
  for (std::size_t i = 0; i < rows.size(); ++i)
    rows[i] = static_cast<std::uint8_t>(seed * 31 + i * 17 + 1);
  return rows;
}

// Reads the emulated font plane directly, so checks do not go through the adapter registers that
// TransferGlyph itself switches.
const Plane& FontPlane() { return pc::TheMachine().vga.planes[pc::kFontPlane]; }

// True when the display would draw the code with the standard font's rows; only as many bytes as
// the display glyph holds are compared.
bool HoldsStandardGlyph(std::uint8_t code) {
  const auto shown = pc::ReadDisplayGlyph(code);
  const auto standard = pc::StandardFont().Glyph(code);
  return std::equal(shown.begin(), shown.end(), standard.begin());
}

// Same start-up order as RunProgram: a fresh machine, the console, then InitConsole.
class TransferGlyphTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::ResetMachine();
    pc::ConsoleStart();
    InitConsole();
  }
};

TEST_F(TransferGlyphTest, WritingChangesTheSixteenRowsOfTheSlotAndNothingElse) {
  struct Case {
    std::uint8_t code, direction;
  };
  // Every direction but 1 writes into the font.
  constexpr auto kCases = std::to_array<Case>({
      /* 0 */ {0x00, 0},
      /* 1 */ {0x00, 2},
      /* 2 */ {0x41, 255},
      /* 3 */ {0xFF, 0},
  });
  static_assert(kCases.size() == 4);
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message()
                 << "code " << int{c.code} << ", direction " << int{c.direction});
    // Each case starts from a fresh machine so an earlier case's slot cannot meet the next case's
    // expectation.
    pc::ResetMachine();
    const auto before = pc::TheMachine().vga.planes;
    Plane expected = before[pc::kFontPlane];
    Glyph rows = Pattern(c.code);
    // Expected plane: the old font with only the slot's first rows.size() bytes replaced; code 41h
    // starts at 41h × kFontSlotSize, and the slot's bytes past the rows stay as they were.
    std::copy(rows.begin(), rows.end(), expected.begin() + c.code * pc::kFontSlotSize);
    TransferGlyph(c.code, rows, c.direction);
    EXPECT_EQ(FontPlane(), expected);
    EXPECT_EQ(rows, Pattern(c.code));  // the buffer is only read
    // Planes 0, 1 and 3 must come through the register switching unchanged.
    for (int plane : {0, 1, 3}) EXPECT_EQ(pc::TheMachine().vga.planes[plane], before[plane]);
  }
}

TEST_F(TransferGlyphTest, ReadingCopiesTheSlotIntoTheBuffer) {
  // FFh × 32 = 1FE0h.
  constexpr std::uint32_t kLastSlot = 0x1FE0;  // code FFh
  Plane& plane = pc::TheMachine().vga.planes[pc::kFontPlane];
  const Glyph pattern = Pattern(7);
  std::copy(pattern.begin(), pattern.end(), plane.begin() + kLastSlot);
  // Snapshot taken after the pattern is placed, so a read must leave every plane as it is.
  const auto before = pc::TheMachine().vga.planes;
  Glyph buffer{};
  TransferGlyph(0xFF, buffer, kReadFromFont);
  EXPECT_EQ(buffer, pattern);
  EXPECT_EQ(pc::TheMachine().vga.planes, before);
}

TEST_F(TransferGlyphTest, WrittenRowsReadBack) {
  for (int code : {0x00, 0x41, 0xB3, 0xFF}) {
    SCOPED_TRACE(code);
    Glyph written = Pattern(static_cast<std::uint8_t>(code));
    TransferGlyph(static_cast<std::uint8_t>(code), written, 0);
    Glyph read{};
    TransferGlyph(static_cast<std::uint8_t>(code), read, kReadFromFont);
    EXPECT_EQ(read, written);
    // The display draws from the same slot, so the written rows are what the screen shows for that
    // code.
    const auto shown = pc::ReadDisplayGlyph(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), written.begin()));
  }
}

// After a transfer the adapter is back in colour text mode: the screen is reachable at
// B8000h and writes there reach the characters and attributes, not the font.
TEST_F(TransferGlyphTest, LeavesTheColourTextRegistersAndInterruptsOn) {
  struct Register {
    const char* name;
    std::uint16_t indexPort;
    std::uint8_t index, value;
  };
  constexpr auto kTextValues = std::to_array<Register>({
      /* 0 */ {"Map Mask", pc::kSequencerIndexPort, pc::seq::kMapMask, 0x03},
      /* 1 */ {"Memory Mode", pc::kSequencerIndexPort, pc::seq::kMemoryMode, 0x03},
      /* 2 */ {"Read Map Select", pc::kGraphicsIndexPort, pc::gc::kReadMapSelect, 0x00},
      /* 3 */ {"Graphics Mode", pc::kGraphicsIndexPort, pc::gc::kGraphicsMode, 0x10},
      /* 4 */ {"Miscellaneous", pc::kGraphicsIndexPort, pc::gc::kMiscellaneous, 0x0E},
  });
  static_assert(kTextValues.size() == 5);
  // Both directions end by restoring the text registers, so both are checked.
  for (std::uint8_t direction : {std::uint8_t{0}, kReadFromFont}) {
    SCOPED_TRACE(int{direction});
    Glyph buffer = Pattern(3);
    TransferGlyph(0x20, buffer, direction);
    for (const Register& r : kTextValues) {
      // Each register is read back by selecting its index at the index port and reading the data
      // port one above it.
      pc::OutByte(r.indexPort, r.index);
      EXPECT_EQ(pc::InByte(static_cast<std::uint16_t>(r.indexPort + 1)), r.value) << r.name;
    }
  }
}

TEST_F(TransferGlyphTest, TextScreenIsUntouchedAndStillWritable) {
  // Every cell gets its own character and attribute, so any stray write into the character or
  // attribute plane would show.
  for (std::uint8_t row = 1; row <= 25; ++row)
    for (std::uint8_t column = 1; column <= 80; ++column)
      WriteCell(column, row, static_cast<std::uint8_t>(column + row), row);
  const auto before = pc::TheMachine().vga.planes;
  Glyph buffer = Pattern(9);
  TransferGlyph(0, buffer, 0);
  TransferGlyph(0, buffer, kReadFromFont);
  EXPECT_EQ(pc::TheMachine().vga.planes[pc::kCharacterPlane], before[pc::kCharacterPlane]);
  EXPECT_EQ(pc::TheMachine().vga.planes[pc::kAttributePlane], before[pc::kAttributePlane]);

  const Plane font = FontPlane();
  // A write after the transfers must land in the text planes: it reads back as a display cell, and
  // the font plane stays equal.
  WriteCell(2, 2, 0x00, 0x70);
  EXPECT_EQ(pc::ReadDisplayCell(1, 1), (pc::DisplayCell{0x00, 0x70}));
  EXPECT_EQ(FontPlane(), font);
}

TEST_F(TransferGlyphTest, ModeSetBringsBackTheStandardFont) {
  struct Case {
    const char* name;
    void (*setMode)();
  };
  const Case cases[] = {
      {"SetTextMode3", SetTextMode3},
      {"BIOS mode set", [] { pc::BiosSetVideoMode(3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Glyph edited = Pattern(0);
    TransferGlyph(0, edited, 0);
    // Makes sure glyph 0 really differs from the standard font first; otherwise the check after
    // the mode set would prove nothing.
    ASSERT_FALSE(HoldsStandardGlyph(0));
    c.setMode();
    EXPECT_TRUE(HoldsStandardGlyph(0));
  }
}

}  // namespace
