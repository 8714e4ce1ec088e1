#include "pc/vga.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>

#include "pc/display.h"
#include "pc/machine.h"
#include "pc/ports.h"

namespace pc {
namespace {

constexpr std::uint16_t kFontWindow = 0xA000;
constexpr std::uint16_t kMonoWindow = 0xB000;
constexpr std::uint16_t kColourWindow = 0xB800;
constexpr std::uint8_t kProbe = 0x5A;

// Each word: register index low, value high, as a program sends it with one OUT.
constexpr std::uint16_t IndexValue(std::uint8_t index, std::uint8_t value) {
  return static_cast<std::uint16_t>((value << 8) | index);
}

void SetSequencer(std::uint8_t index, std::uint8_t value) {
  OutWord(kSequencerIndexPort, IndexValue(index, value));
}
void SetGraphics(std::uint8_t index, std::uint8_t value) {
  OutWord(kGraphicsIndexPort, IndexValue(index, value));
}

class VgaTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetMachine(); }
  static VgaAdapter& Vga() { return TheMachine().vga; }
  static const DisplayMemory& AllPlanes() { return Vga().planes; }
};

// The register values that give plane 2 alone, addressed straight through, at A0000h; then
// the Miscellaneous register's map select is set by the test.
void SelectPlane2Sequentially() {
  SetSequencer(seq::kMapMask, 1u << kFontPlane);
  SetSequencer(seq::kMemoryMode, seq::kExtendedMemory | seq::kOddEvenDisable | 0x01);
  SetGraphics(gc::kReadMapSelect, kFontPlane);
  SetGraphics(gc::kGraphicsMode, 0x00);
}

TEST_F(VgaTest, MiscellaneousRegisterDecidesWhereTheMemoryAppears) {
  struct Case {
    std::uint8_t mapSelect;
    std::uint16_t segment, offset;
    bool reached;
    std::uint32_t planeOffset;
  };
  constexpr auto kCases = std::to_array<Case>({
      /*  0 */ {0, kFontWindow, 0x0000, true, 0x0000},    // A0000h..BFFFFh
      /*  1 */ {0, kColourWindow, 0x0010, true, 0x8010},  // 128 KB wrap onto 64 KB planes
      /*  2 */ {1, kFontWindow, 0x1234, true, 0x1234},    // A0000h..AFFFFh
      /*  3 */ {1, kMonoWindow, 0x0000, false, 0},
      /*  4 */ {2, kMonoWindow, 0x0020, true, 0x0020},  // B0000h..B7FFFh
      /*  5 */ {2, kColourWindow, 0x0000, false, 0},
      /*  6 */ {2, kFontWindow, 0x0000, false, 0},
      /*  7 */ {3, kColourWindow, 0x0030, true, 0x0030},  // B8000h..BFFFFh
      /*  8 */ {3, kFontWindow, 0x0000, false, 0},
      /*  9 */ {3, kMonoWindow, 0x0000, false, 0},
      /* 10 */ {3, kColourWindow, 0x7FFF, true, 0x7FFF},
  });
  static_assert(kCases.size() == 11);
  int index = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(index++);
    ResetMachine();
    SelectPlane2Sequentially();
    SetGraphics(gc::kMiscellaneous, static_cast<std::uint8_t>(c.mapSelect << gc::kMemoryMapShift));
    const DisplayMemory before = AllPlanes();
    WriteMemoryByte(c.segment, c.offset, kProbe);
    if (c.reached) {
      EXPECT_EQ(AllPlanes()[kFontPlane][c.planeOffset], kProbe);
      EXPECT_EQ(ReadMemoryByte(c.segment, c.offset), kProbe);
    } else {
      EXPECT_EQ(AllPlanes(), before);
      EXPECT_EQ(ReadMemoryByte(c.segment, c.offset), 0xFF);
    }
  }
}

// In a colour text mode a character at an even address and its attribute at the odd one land
// in planes 0 and 1 under the same even address; the font in plane 2 stays untouched.
TEST_F(VgaTest, TextModeInterleavesCharactersAndAttributes) {
  constexpr std::uint16_t kCell = 0x0100;  // cell 128: column 48 of row 1
  const DisplayMemory before = AllPlanes();
  WriteMemoryByte(kColourWindow, kCell, 'A');
  WriteMemoryByte(kColourWindow, kCell + 1, 0x1E);
  EXPECT_EQ(AllPlanes()[kCharacterPlane][kCell], 'A');
  EXPECT_EQ(AllPlanes()[kAttributePlane][kCell], 0x1E);
  EXPECT_EQ(AllPlanes()[kCharacterPlane][kCell + 1], before[kCharacterPlane][kCell + 1]);
  EXPECT_EQ(AllPlanes()[kFontPlane], before[kFontPlane]);
  EXPECT_EQ(AllPlanes()[3], before[3]);
  EXPECT_EQ(ReadMemoryByte(kColourWindow, kCell), 'A');
  EXPECT_EQ(ReadMemoryByte(kColourWindow, kCell + 1), 0x1E);
  EXPECT_EQ(ReadDisplayCell(48, 1), (DisplayCell{'A', 0x1E}));
}

TEST_F(VgaTest, FontAccessSequenceReachesPlane2Only) {
  SelectPlane2Sequentially();
  SetGraphics(gc::kMiscellaneous, 1 << gc::kMemoryMapShift);
  DisplayMemory expected = AllPlanes();
  WriteMemoryByte(kFontWindow, 0x0005, kProbe);
  WriteMemoryByte(kFontWindow, 0x0006, kProbe + 1);
  expected[kFontPlane][5] = kProbe;
  expected[kFontPlane][6] = kProbe + 1;
  EXPECT_EQ(AllPlanes(), expected);
  EXPECT_EQ(ReadMemoryByte(kFontWindow, 0x0006), kProbe + 1);
}

// A program that gets the register sequence wrong does not reach the font.
TEST_F(VgaTest, ColourTextRegistersDoNotDecodeTheFontWindow) {
  const DisplayMemory before = AllPlanes();
  WriteMemoryByte(kFontWindow, 0x0000, kProbe);
  EXPECT_EQ(AllPlanes(), before);
}

TEST_F(VgaTest, MapMaskLeftAtTextValueWritesPlanes0And1) {
  SetSequencer(seq::kMemoryMode, seq::kExtendedMemory | seq::kOddEvenDisable | 0x01);
  SetGraphics(gc::kReadMapSelect, kFontPlane);
  SetGraphics(gc::kGraphicsMode, 0x00);
  SetGraphics(gc::kMiscellaneous, 0x00);
  ASSERT_EQ(Vga().sequencer[seq::kMapMask], 0x03);
  const DisplayMemory before = AllPlanes();
  WriteMemoryByte(kFontWindow, 0x0000, kProbe);
  EXPECT_EQ(AllPlanes()[0][0], kProbe);
  EXPECT_EQ(AllPlanes()[1][0], kProbe);
  EXPECT_EQ(AllPlanes()[kFontPlane], before[kFontPlane]);
}

TEST_F(VgaTest, OddEvenReadPicksThePlaneByAddressBit0) {
  Vga().planes[2][0x40] = 0x22;
  Vga().planes[3][0x40] = 0x33;
  SetGraphics(gc::kMiscellaneous, 0x00);
  SetGraphics(gc::kReadMapSelect, 2);
  EXPECT_EQ(ReadMemoryByte(kFontWindow, 0x40), 0x22);  // host odd/even on: pair 2/3
  EXPECT_EQ(ReadMemoryByte(kFontWindow, 0x41), 0x33);
  SetGraphics(gc::kGraphicsMode, 0x00);  // straight: the selected plane at every address
  EXPECT_EQ(ReadMemoryByte(kFontWindow, 0x40), 0x22);
  EXPECT_EQ(ReadMemoryByte(kFontWindow, 0x41), Vga().planes[2][0x41]);
}

TEST_F(VgaTest, PortsHoldIndexAndData) {
  OutWord(kSequencerIndexPort, IndexValue(seq::kMapMask, 0x04));
  EXPECT_EQ(InByte(kSequencerIndexPort), seq::kMapMask);
  EXPECT_EQ(InByte(kSequencerDataPort), 0x04);
  OutByte(kGraphicsIndexPort, gc::kMiscellaneous);
  EXPECT_EQ(InByte(kGraphicsDataPort), 0x0E);  // the colour text value
  OutByte(kCrtcIndexPort, crtc::kCursorStart);
  OutByte(kCrtcDataPort, 0x06);
  EXPECT_EQ(Vga().crtc[crtc::kCursorStart], 0x06);
  // An index past the modelled registers stores nothing and reads as FFh.
  const auto before = Vga().sequencer;
  OutByte(kSequencerIndexPort, 0x40);
  OutByte(kSequencerDataPort, 0x99);
  EXPECT_EQ(InByte(kSequencerDataPort), 0xFF);
  EXPECT_EQ(Vga().sequencer, before);
  EXPECT_EQ(InByte(0x3DA), 0xFF);  // a port not modelled
}

TEST_F(VgaTest, GenerationsCountChangesOfTextFontAndCursor) {
  const DisplayGenerations start = ReadDisplayGenerations();
  WriteMemoryByte(kColourWindow, 0, 'x');
  const DisplayGenerations afterText = ReadDisplayGenerations();
  EXPECT_GT(afterText.text, start.text);
  EXPECT_EQ(afterText.font, start.font);
  EXPECT_EQ(afterText.cursor, start.cursor);

  ReadMemoryByte(kColourWindow, 0);
  ReadDisplayCell(0, 0);
  EXPECT_EQ(ReadDisplayGenerations(), afterText);  // reading changes nothing

  SelectPlane2Sequentially();
  SetGraphics(gc::kMiscellaneous, 1 << gc::kMemoryMapShift);
  WriteMemoryByte(kFontWindow, 0, kProbe);
  const DisplayGenerations afterFont = ReadDisplayGenerations();
  EXPECT_GT(afterFont.font, afterText.font);
  EXPECT_EQ(afterFont.text, afterText.text);

  OutByte(kCrtcIndexPort, crtc::kCursorLocationLow);
  OutByte(kCrtcDataPort, 1);
  EXPECT_GT(ReadDisplayGenerations().cursor, afterFont.cursor);
}

TEST_F(VgaTest, DisplayGlyphIsTheFirst16BytesOfTheSlot) {
  for (int line = 0; line < static_cast<int>(kFontSlotSize); ++line)
    Vga().planes[kFontPlane][0x41 * kFontSlotSize + line] = static_cast<std::uint8_t>(line + 1);
  const auto glyph = ReadDisplayGlyph(0x41);
  for (int line = 0; line < kGlyphHeight; ++line) EXPECT_EQ(glyph[line], line + 1);
}

// A run or a word fill written in one call leaves the planes and generations exactly as the
// same bytes written one at a time, for the register settings that take their fast paths and
// those that do not.
TEST(VgaRunTest, RunsAndFillsEqualBytesWrittenOneByOne) {
  struct Case {
    const char* what;
    std::uint8_t mapMask, memoryMode, miscellaneous;
    std::uint32_t offset;
  };
  constexpr auto kCases = std::to_array<Case>({
      {"plane 2 alone at A0000h", 1u << kFontPlane, seq::kExtendedMemory | seq::kOddEvenDisable,
       1 << gc::kMemoryMapShift, 0x0100},
      {"planes 0 and 3", 0b1001, seq::kExtendedMemory | seq::kOddEvenDisable,
       1 << gc::kMemoryMapShift, 0x0FF0},
      {"odd/even text at B8000h", 0x03, seq::kExtendedMemory, 3 << gc::kMemoryMapShift,
       0x18000 + 0x0A0},
      {"odd/even from an odd address", 0x03, seq::kExtendedMemory, 3 << gc::kMemoryMapShift,
       0x18000 + 0x0A1},
      {"odd/even, all four planes, across the end of B8000h", 0x0F, seq::kExtendedMemory,
       3 << gc::kMemoryMapShift, 0x18000 + 0x7FE0},
      {"across the end of the A0000h map", 1u << kFontPlane,
       seq::kExtendedMemory | seq::kOddEvenDisable, 1 << gc::kMemoryMapShift, 0xFFF8},
      {"wrapping in the 128 KB map", 0x0F, seq::kExtendedMemory | seq::kOddEvenDisable, 0, 0xFFF8},
  });
  std::array<std::uint8_t, 40> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    VgaAdapter one;
    one.sequencer[seq::kMapMask] = c.mapMask;
    one.sequencer[seq::kMemoryMode] = c.memoryMode;
    one.graphics[gc::kMiscellaneous] = c.miscellaneous;
    VgaAdapter run = one;
    VgaAdapter fill = one;
    VgaAdapter words = one;
    for (std::size_t i = 0; i < bytes.size(); ++i)
      VgaHostWrite(one, c.offset + static_cast<std::uint32_t>(i), bytes[i]);
    VgaHostWriteRun(run, c.offset, bytes);
    EXPECT_EQ(run.planes, one.planes);
    EXPECT_EQ(run.planeGeneration, one.planeGeneration);
    constexpr std::uint16_t kWord = 0x1E41;
    constexpr std::uint32_t kWords = 20;
    for (std::uint32_t i = 0; i < kWords * 2; ++i)
      VgaHostWrite(words, c.offset + i, i % 2 ? kWord >> 8 : kWord & 0xFF);
    VgaHostFillWord(fill, c.offset, kWords, kWord);
    EXPECT_EQ(fill.planes, words.planes);
    EXPECT_EQ(fill.planeGeneration, words.planeGeneration);
  }
}

// Display memory starts as zeros, and a copy is a copy, not a second view of the same pages.
TEST(DisplayMemoryTest, StartsZeroAndCopiesAreIndependent) {
  DisplayMemory memory;
  for (int plane = 0; plane < kPlaneCount; ++plane) {
    EXPECT_TRUE(std::all_of(memory[plane].begin(), memory[plane].end(),
                            [](std::uint8_t b) { return b == 0; }));
  }
  memory[1][0x1234] = 0x56;
  DisplayMemory copy = memory;
  EXPECT_EQ(copy, memory);
  copy[1][0x1234] = 0x78;
  EXPECT_EQ(memory[1][0x1234], 0x56);
  EXPECT_FALSE(copy == memory);
  memory = copy;
  EXPECT_EQ(memory[1][0x1234], 0x78);
}

TEST(MemoryTest, UnmodelledMemoryReadsFFAndIgnoresWrites) {
  ResetMachine();
  WriteMemoryByte(0x1000, 0x0000, 0x12);
  EXPECT_EQ(ReadMemoryByte(0x1000, 0x0000), 0xFF);
  EXPECT_EQ(ReadMemoryWord(0xF000, 0xFFF0), 0xFFFF);
}

TEST(MemoryTest, WordsAreLittleEndianAndAddressesWrapAt1MB) {
  ResetMachine();
  WriteMemoryWord(kBiosDataSegment, 0xF0, 0x1234);
  EXPECT_EQ(ReadMemoryByte(kBiosDataSegment, 0xF0), 0x34);
  EXPECT_EQ(ReadMemoryByte(kBiosDataSegment, 0xF1), 0x12);
  // FFFF:0410 is linear 100400h, which 20 address lines turn into 00400h: 0040:0000.
  WriteMemoryByte(0xFFFF, 0x0410, 0x77);
  EXPECT_EQ(ReadMemoryByte(kBiosDataSegment, 0x0000), 0x77);
}

}  // namespace
}  // namespace pc
