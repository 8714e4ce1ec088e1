#include "pc/vga.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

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

// A run, a run of words or a word fill written in one call leaves the planes and generations
// exactly as the same bytes written one at a time, for the register settings that take their fast
// paths and those that do not.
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
      {"odd/even, all four planes, inside B8000h", 0x0F, seq::kExtendedMemory,
       3 << gc::kMemoryMapShift, 0x18000 + 0x200},
      {"odd/even, odd planes only", 0x0A, seq::kExtendedMemory, 3 << gc::kMemoryMapShift,
       0x18000 + 0x40},
      {"odd/even at A0000h, wrapping in the 128 KB map", 0x03, seq::kExtendedMemory, 0, 0xFFF0},
      {"odd/even, starting below B8000h", 0x03, seq::kExtendedMemory, 3 << gc::kMemoryMapShift,
       0x18000 - 0x10},
  });
  std::array<std::uint8_t, 40> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    VgaAdapter one;
    VgaSetSequencer(one, seq::kMapMask, c.mapMask);
    VgaSetSequencer(one, seq::kMemoryMode, c.memoryMode);
    VgaSetGraphics(one, gc::kMiscellaneous, c.miscellaneous);
    VgaAdapter run = one;
    VgaAdapter fill = one;
    VgaAdapter words = one;
    VgaAdapter wordRun = one;
    for (std::size_t i = 0; i < bytes.size(); ++i)
      VgaHostWrite(one, c.offset + static_cast<std::uint32_t>(i), bytes[i]);
    VgaHostWriteRun(run, c.offset, bytes);
    EXPECT_EQ(run.planes, one.planes);
    EXPECT_EQ(run.planeGeneration, one.planeGeneration);
    std::array<std::uint16_t, bytes.size() / 2> pairs{};
    for (std::size_t i = 0; i < pairs.size(); ++i)
      pairs[i] = static_cast<std::uint16_t>(bytes[i * 2] | bytes[i * 2 + 1] << 8);
    VgaHostWriteWords(wordRun, c.offset, pairs);
    EXPECT_EQ(wordRun.planes, one.planes);
    EXPECT_EQ(wordRun.planeGeneration, one.planeGeneration);
    constexpr std::uint16_t kWord = 0x1E41;
    constexpr std::uint32_t kWords = 20;
    for (std::uint32_t i = 0; i < kWords * 2; ++i)
      VgaHostWrite(words, c.offset + i, i % 2 ? kWord >> 8 : kWord & 0xFF);
    VgaHostFillWord(fill, c.offset, kWords, kWord);
    EXPECT_EQ(fill.planes, words.planes);
    EXPECT_EQ(fill.planeGeneration, words.planeGeneration);
  }
}

// Where an access lands, decoded from the registers afresh at every access, as the adapter's
// documentation describes it: the model the routing worked out at register stores must match.
struct Landing {
  bool decoded;
  std::uint32_t planeOffset;  // for a write; a read's is readOffset
  std::uint32_t readOffset;
  unsigned writePlanes;
  int readPlane;
};

Landing DecodeFromRegisters(const VgaAdapter& vga, std::uint32_t offset) {
  const auto select = (vga.graphics[gc::kMiscellaneous] >> 2) & 0x03;
  const std::uint32_t base =
      std::array<std::uint32_t, 4>{0x00000, 0x00000, 0x10000, 0x18000}[select];
  const std::uint32_t size =
      std::array<std::uint32_t, 4>{0x20000, 0x10000, 0x08000, 0x08000}[select];
  if (offset < base || offset >= base + size) return {false, 0, 0, 0, 0};
  const std::uint32_t address = (offset - base) % 0x10000;
  const bool odd = address % 2 != 0;
  Landing landing{true, address, address, vga.sequencer[seq::kMapMask] & 0x0Fu,
                  vga.graphics[gc::kReadMapSelect] & 0x03};
  if ((vga.sequencer[seq::kMemoryMode] & 0x04) == 0) {  // odd/even: even planes at even addresses
    landing.writePlanes &= odd ? 0b1010u : 0b0101u;
    landing.planeOffset = address & ~1u;
  }
  if ((vga.graphics[gc::kGraphicsMode] & 0x10) != 0) {  // host odd/even: the pair's plane by bit 0
    landing.readPlane = (landing.readPlane & 0b10) | (odd ? 1 : 0);
    landing.readOffset = address & ~1u;
  }
  return landing;
}

// Every setting of the registers that route host accesses, stored through the ports, and
// addresses at the edges of each aperture and on both sides of them: each write reaches exactly
// the planes and byte the registers name, each read returns that byte, and a word access is its
// two bytes in turn.
TEST(VgaRoutingTest, AccessesLandWhereTheRegistersSay) {
  constexpr auto kMapMasks =
      std::to_array<std::uint8_t>({0x00, 0x01, 0x03, 0x04, 0x0C, 0x0F, 0xF2});
  constexpr auto kMemoryModes = std::to_array<std::uint8_t>(
      {seq::kExtendedMemory, seq::kExtendedMemory | seq::kOddEvenDisable});
  constexpr auto kReadMapSelects = std::to_array<std::uint8_t>({0, 1, 2, 3, 0xFE});
  constexpr auto kGraphicsModes = std::to_array<std::uint8_t>({0x00, gc::kHostOddEven});
  constexpr auto kOffsets =
      std::to_array<std::uint32_t>({0x00000, 0x00001, 0x01235, 0x0FFFE, 0x0FFFF, 0x10000, 0x10001,
                                    0x17FFF, 0x18000, 0x18001, 0x18F3A, 0x1FFFE, 0x1FFFF});
  VgaAdapter vga;
  for (int plane = 0; plane < kPlaneCount; ++plane) {
    for (const std::uint32_t offset : kOffsets) {
      for (const std::uint32_t byte : {offset % 0x10000, (offset % 0x10000) ^ 1}) {
        vga.planes[plane][byte] = static_cast<std::uint8_t>(plane << 6 | (byte & 0x3F));
      }
    }
  }
  struct RegisterStore {
    std::uint16_t port;
    std::uint8_t index, value;
  };
  std::array<std::optional<std::uint8_t>, 5> stored;  // as last stored, in the order stored
  int cases = 0;
  for (const std::uint8_t mapMask : kMapMasks)
    for (const std::uint8_t memoryMode : kMemoryModes)
      for (std::uint8_t mapSelect = 0; mapSelect < 4; ++mapSelect)
        for (const std::uint8_t readMapSelect : kReadMapSelects)
          for (const std::uint8_t graphicsMode : kGraphicsModes) {
            // Only the registers that changed, the one that changes most often first: each of
            // them is in turn the last stored, which the routing must follow.
            const auto stores = std::to_array<RegisterStore>({
                {kGraphicsIndexPort, gc::kGraphicsMode, graphicsMode},
                {kGraphicsIndexPort, gc::kReadMapSelect, readMapSelect},
                {kGraphicsIndexPort, gc::kMiscellaneous,
                 static_cast<std::uint8_t>(mapSelect << gc::kMemoryMapShift | gc::kChainOddEven)},
                {kSequencerIndexPort, seq::kMemoryMode, memoryMode},
                {kSequencerIndexPort, seq::kMapMask, mapMask},
            });
            for (std::size_t i = 0; i < stores.size(); ++i) {
              if (stored[i] == stores[i].value) continue;
              stored[i] = stores[i].value;
              VgaWritePort(vga, stores[i].port, stores[i].index);
              VgaWritePort(vga, static_cast<std::uint16_t>(stores[i].port + 1), stores[i].value);
            }
            for (const std::uint32_t offset : kOffsets) {
              SCOPED_TRACE(testing::Message()
                           << std::hex << "map mask " << +mapMask << ", memory mode " << +memoryMode
                           << ", map " << +mapSelect << ", read map " << +readMapSelect
                           << ", graphics mode " << +graphicsMode << ", offset " << offset);
              ++cases;
              const Landing landing = DecodeFromRegisters(vga, offset);
              const std::uint8_t expectedRead =
                  landing.decoded ? vga.planes[landing.readPlane][landing.readOffset] : 0xFF;
              ASSERT_EQ(VgaHostRead(vga, offset), expectedRead);

              const auto generations = vga.planeGeneration;
              const auto probe = static_cast<std::uint8_t>(0x80 | cases % 0x7F);
              std::array<std::array<std::uint8_t, 2>, kPlaneCount>
                  around{};  // the byte and its pair
              for (int plane = 0; plane < kPlaneCount; ++plane) {
                for (std::uint32_t i = 0; i < 2; ++i)
                  around[plane][i] = vga.planes[plane][((offset % 0x10000) & ~1u) | i];
              }
              VgaHostWrite(vga, offset, probe);
              for (int plane = 0; plane < kPlaneCount; ++plane) {
                const bool reached = landing.decoded && (landing.writePlanes >> plane & 1) != 0;
                ASSERT_EQ(vga.planeGeneration[plane], generations[plane] + (reached ? 1 : 0))
                    << plane;
                for (std::uint32_t i = 0; i < 2; ++i) {
                  const std::uint32_t byte = ((offset % 0x10000) & ~1u) | i;
                  const bool written = reached && byte == landing.planeOffset;
                  ASSERT_EQ(vga.planes[plane][byte], written ? probe : around[plane][i]) << plane;
                  vga.planes[plane][byte] = around[plane][i];
                }
              }
            }
          }
  EXPECT_EQ(cases, 7 * 2 * 4 * 5 * 2 * 13);
}

// The BIOS and the machine's reset store the routing registers directly, not through the ports;
// the routing follows them there too.
TEST(VgaRoutingTest, ModeSetsLeaveTheRoutingTheRegistersGive) {
  for (const std::uint8_t mode : {3, 7, 1}) {
    ResetMachine({.videoMode = mode});
    const VgaAdapter& vga = TheMachine().vga;
    EXPECT_EQ(vga.routing, RouteHostAccess(vga.sequencer, vga.graphics)) << +mode;
  }
  EXPECT_EQ(VgaAdapter{}.routing, RouteHostAccess({}, {}));
}

// A run of words read in one call is the same as its bytes read one at a time, for the read
// settings that take the fast path (host odd/even, the run inside the aperture from an even
// address) and those that do not.
TEST(VgaRunTest, WordRunsReadAsBytesOneByOne) {
  struct Case {
    const char* what;
    std::uint8_t graphicsMode, miscellaneous;
    std::uint32_t offset;
  };
  constexpr auto kCases = std::to_array<Case>({
      {"odd/even text at B8000h", gc::kHostOddEven, 3 << gc::kMemoryMapShift, 0x18000 + 0x0A0},
      {"from an odd address", gc::kHostOddEven, 3 << gc::kMemoryMapShift, 0x18000 + 0x0A1},
      {"across the end of B8000h", gc::kHostOddEven, 3 << gc::kMemoryMapShift, 0x18000 + 0x7FF0},
      {"starting below B8000h", gc::kHostOddEven, 3 << gc::kMemoryMapShift, 0x18000 - 0x10},
      {"wrapping in the 128 KB map", gc::kHostOddEven, 0, 0xFFF0},
      {"sequential reads", 0x00, 1 << gc::kMemoryMapShift, 0x0100},
  });
  VgaAdapter vga;
  for (int plane = 0; plane < kPlaneCount; ++plane) {
    for (std::uint32_t i = 0; i < kPlaneSize; ++i)
      vga.planes[plane][i] = static_cast<std::uint8_t>(plane * 0x40 + i * 13 % 0x3F);
  }
  for (const Case& c : kCases) {
    for (std::uint8_t readMapSelect = 0; readMapSelect < 4; ++readMapSelect) {
      SCOPED_TRACE(testing::Message() << c.what << ", read map " << +readMapSelect);
      VgaSetGraphics(vga, gc::kGraphicsMode, c.graphicsMode);
      VgaSetGraphics(vga, gc::kMiscellaneous, c.miscellaneous);
      VgaSetGraphics(vga, gc::kReadMapSelect, readMapSelect);
      std::array<std::uint16_t, 20> words{};
      VgaHostReadWords(vga, c.offset, words);
      for (std::uint32_t i = 0; i < words.size(); ++i) {
        ASSERT_EQ(words[i],
                  VgaHostRead(vga, c.offset + i * 2) | VgaHostRead(vga, c.offset + i * 2 + 1) << 8)
            << i;
      }
    }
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

// What two ways of writing memory leave: the same BIOS data, planes and generations, and the
// same words read back from where they wrote.
using Memory = std::function<void()>;
using Words = std::function<std::vector<std::uint16_t>()>;
void ExpectSameEffect(const Memory& powerOn, const Memory& oneWay, const Memory& otherWay,
                      const Words& readOneWay, const Words& readOtherWay) {
  powerOn();
  oneWay();
  const Machine& machine = TheMachine();
  const auto biosData = machine.biosData;
  const DisplayMemory planes = machine.vga.planes;
  const auto generations = machine.vga.planeGeneration;
  const std::vector<std::uint16_t> read = readOneWay();
  powerOn();
  otherWay();
  EXPECT_EQ(machine.biosData, biosData);
  EXPECT_EQ(machine.vga.planes, planes);
  EXPECT_EQ(machine.vga.planeGeneration, generations);
  EXPECT_EQ(readOtherWay(), read);
}

// A word access is its two bytes, the second at offset + 1 within the segment, and a run of
// words is its words one at a time: across the BIOS data area's end, the VGA window's edges, a
// segment's wrap and unmodelled memory, in odd/even and in sequential addressing.
TEST(MemoryTest, WordsAreTheirBytesAndRunsTheirWords) {
  struct Place {
    std::uint16_t segment, offset;
  };
  constexpr auto kPlaces = std::to_array<Place>({
      {kBiosDataSegment, 0x001A},  // the keyboard head
      {kBiosDataSegment, 0x00FB},  // the BIOS data area's end, then unmodelled memory
      {0x9FFF, 0x000B},            // below the VGA window, then into it
      {0xB800, 0x0000},
      {0xB800, 0x0F9F},  // an odd address: an attribute, then the next cell's character
      {0xB000, 0x7FFB},  // the monochrome window's end, then the colour window
      {0xB800, 0xFFFB},  // the segment wraps to B800:0000
      {0xA000, 0xFFFB},  // the segment wraps inside the A0000h map
      {0xBFFF, 0x000B},  // the window's end, then linear C0000h
  });
  constexpr std::size_t kRun = 3;
  for (const bool sequential : {false, true}) {
    const Memory powerOn = [sequential] {
      ResetMachine();
      if (!sequential) return;
      OutWord(kSequencerIndexPort,
              IndexValue(seq::kMemoryMode, seq::kExtendedMemory | seq::kOddEvenDisable));
      OutWord(kSequencerIndexPort, IndexValue(seq::kMapMask, 0x0F));
      OutWord(kGraphicsIndexPort, IndexValue(gc::kGraphicsMode, 0x00));
      OutWord(kGraphicsIndexPort, IndexValue(gc::kMiscellaneous, 1 << gc::kMemoryMapShift));
    };
    for (const auto [segment, offset] : kPlaces) {
      SCOPED_TRACE(testing::Message() << std::hex << segment << ":" << offset
                                      << (sequential ? " sequential" : " odd/even"));
      const auto at = [offset](std::size_t i) { return static_cast<std::uint16_t>(offset + i); };
      ExpectSameEffect(
          powerOn,
          [&] {
            WriteMemoryByte(segment, at(0), 0x11);
            WriteMemoryByte(segment, at(1), 0x22);
          },
          [&] { WriteMemoryWord(segment, at(0), 0x2211); },
          [&] {
            return std::vector<std::uint16_t>{static_cast<std::uint16_t>(
                ReadMemoryByte(segment, at(0)) | ReadMemoryByte(segment, at(1)) << 8)};
          },
          [&] { return std::vector<std::uint16_t>{ReadMemoryWord(segment, at(0))}; });
      constexpr std::array<std::uint16_t, kRun> kWords{0x1E41, 0x7042, 0x0743};
      ExpectSameEffect(
          powerOn,
          [&] {
            for (std::size_t i = 0; i < kRun; ++i) WriteMemoryWord(segment, at(i * 2), kWords[i]);
          },
          [&] { WriteMemoryWords(segment, offset, kWords); },
          [&] {
            std::vector<std::uint16_t> words;
            for (std::size_t i = 0; i < kRun; ++i)
              words.push_back(ReadMemoryWord(segment, at(i * 2)));
            return words;
          },
          [&] {
            std::vector<std::uint16_t> words(kRun);
            ReadMemoryWords(segment, offset, words);
            return words;
          });
    }
  }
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
