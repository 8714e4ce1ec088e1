#include "pc/bios_keyboard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc/bios_data_area.h"
#include "pc/machine.h"
#include "support/headless_host.h"

namespace pc {
namespace {

constexpr int kBufferCapacity = bda::kKeyboardSlots - 1;  // head == tail means empty

class BiosKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetMachine(); }
  void TearDown() override { AttachHost(nullptr); }

  static std::uint16_t Pointer(std::uint16_t field) {
    return ReadMemoryWord(kBiosDataSegment, field);
  }
  static std::uint8_t ShiftFlags() { return BiosReadShiftStatus() & 0xFF; }
  // Distinct codes, so that a lost, doubled or swapped key shows.
  static std::uint16_t KeyNumber(int i) { return static_cast<std::uint16_t>(0x1000 + i); }
};

TEST_F(BiosKeyboardTest, KeysBeyondTheBufferWaitAndArriveInOrder) {
  constexpr int kTyped = 3 * bda::kKeyboardSlots;
  for (int i = 0; i < kTyped; ++i) QueueKeystroke(KeyNumber(i));
  EXPECT_EQ(PendingKeystrokes(), static_cast<std::size_t>(kTyped));
  // The buffer itself holds 15 keys: one slot short of 16, as head == tail means empty.
  EXPECT_EQ(Pointer(bda::kKeyboardTail) - Pointer(bda::kKeyboardHead), 2 * kBufferCapacity);
  for (int i = 0; i < kTyped; ++i) {
    ASSERT_EQ(BiosPeekKeystroke(), KeyNumber(i));
    ASSERT_EQ(BiosReadKeystroke(), KeyNumber(i));
  }
  EXPECT_EQ(BiosPeekKeystroke(), std::nullopt);
  EXPECT_EQ(PendingKeystrokes(), 0u);
}

TEST_F(BiosKeyboardTest, PeekLeavesTheKeyInTheBuffer) {
  EXPECT_EQ(BiosPeekKeystroke(), std::nullopt);
  QueueKeystroke(0x3920);
  EXPECT_EQ(BiosPeekKeystroke(), 0x3920);
  EXPECT_EQ(BiosPeekKeystroke(), 0x3920);
  EXPECT_EQ(PendingKeystrokes(), 1u);
  EXPECT_EQ(BiosReadKeystroke(), 0x3920);
  EXPECT_EQ(PendingKeystrokes(), 0u);
}

// A terminal knows only the Shift state a key was typed with: that state becomes the BIOS shift
// flags when the program reads the key, not when it is typed. It has to stay with its key
// while the key waits behind the buffer and through the buffer's wrap-around.
TEST_F(BiosKeyboardTest, ShiftStateTravelsWithItsKey) {
  constexpr int kTyped = 3 * bda::kKeyboardSlots;
  const auto shiftedWhenTyped = [](int i) { return i % 3 == 0; };
  for (int i = 0; i < kTyped; ++i) {
    QueueKeystroke(KeyNumber(i),
                   static_cast<std::uint8_t>(shiftedWhenTyped(i) ? bda::kLeftShift : 0));
  }
  for (int i = 0; i < kTyped; ++i) {
    EXPECT_EQ(ShiftFlags(), shiftedWhenTyped(i - 1) ? bda::kLeftShift : 0) << "before key " << i;
    ASSERT_EQ(BiosReadKeystroke(), KeyNumber(i));
    EXPECT_EQ(ShiftFlags(), shiftedWhenTyped(i) ? bda::kLeftShift : 0) << "after key " << i;
  }
}

TEST_F(BiosKeyboardTest, KeyWithoutShiftStateKeepsTheHeldFlags) {
  SetShiftFlags(bda::kRightShift | bda::kCtrl);
  QueueKeystroke(0x1E41);
  EXPECT_EQ(BiosReadKeystroke(), 0x1E41);
  EXPECT_EQ(ShiftFlags(), bda::kRightShift | bda::kCtrl);
}

TEST_F(BiosKeyboardTest, CarriedShiftStateReplacesOnlyTheShiftKeyBits) {
  constexpr std::uint8_t kInsertActive = 0x80;  // a toggle in the upper half of the flags
  SetShiftFlags(kInsertActive | bda::kCtrl);
  QueueKeystroke(0x333C, bda::kLeftShift);
  BiosReadKeystroke();
  EXPECT_EQ(ShiftFlags(), kInsertActive | bda::kLeftShift);
}

// Writing the first slot's offset into the low bytes of head and tail empties the buffer,
// wherever the pointers stood.
TEST_F(BiosKeyboardTest, PointingHeadAndTailAtTheFirstSlotEmptiesTheBuffer) {
  struct Case {
    const char* name;
    int typedFirst, readFirst, typedThen;
  };
  const Case cases[] = {
      {"pointers in the middle", 6, 4, 0},
      {"tail wrapped round past the end", kBufferCapacity, kBufferCapacity - 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetMachine();
    int typed = 0;
    for (; typed < c.typedFirst; ++typed) QueueKeystroke(KeyNumber(typed));
    for (int i = 0; i < c.readFirst; ++i) BiosReadKeystroke();
    for (int i = 0; i < c.typedThen; ++i, ++typed) QueueKeystroke(KeyNumber(typed));
    ASSERT_NE(Pointer(bda::kKeyboardHead), bda::kKeyboardBufferFirst);
    ASSERT_NE(BiosPeekKeystroke(), std::nullopt);

    WriteMemoryByte(kBiosDataSegment, bda::kKeyboardHead, bda::kKeyboardBufferFirst);
    WriteMemoryByte(kBiosDataSegment, bda::kKeyboardTail, bda::kKeyboardBufferFirst);
    EXPECT_EQ(BiosPeekKeystroke(), std::nullopt);
    EXPECT_EQ(PendingKeystrokes(), 0u);

    // The emptied buffer works on as usual.
    QueueKeystroke(0x3920);
    EXPECT_EQ(BiosReadKeystroke(), 0x3920);
  }
}

TEST_F(BiosKeyboardTest, ReadWaitsThroughTheHostUntilAKeyIsTyped) {
  HeadlessHost host;
  bool ranBeforeTheKey = false;
  host.Then([&ranBeforeTheKey] { ranBeforeTheKey = true; }).Type(0x011B);
  ScopedHost attached(host);
  EXPECT_EQ(BiosReadKeystroke(), 0x011B);
  EXPECT_TRUE(ranBeforeTheKey);
  EXPECT_EQ(host.Remaining(), 0u);
}

TEST_F(BiosKeyboardTest, ShiftStatusReportsBothFlagBytes) {
  SetShiftFlags(bda::kLeftShift);
  WriteMemoryByte(kBiosDataSegment, bda::kShiftFlags2, 0x01);
  EXPECT_EQ(BiosReadShiftStatus(), 0x0102);
}

}  // namespace
}  // namespace pc
