/*
 * Checks the keyboard-code functions against tables of expected BIOS words. BiosKeyCode is tested
 * for a key and a set of modifiers, ScanCodeOf for a key, ShiftFlagsOf for modifiers, and
 * TypedCharacterCode for a character byte. A BIOS word holds the scan code in its high byte and
 * the character in its low byte. The scan-code test ties two functions together by checking each
 * key's plain code against ScanCodeOf. Each table is built with std::to_array and followed by a
 * static_assert on its size, so adding or dropping a row without changing the count fails to
 * compile.
 */
#include "pc/key_codes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>

#include "pc/bios_data_area.h"

namespace pc {
namespace {

// One row of the key table. The name is the label SCOPED_TRACE shows when the row fails.
struct KeyCase {
  const char* name;
  PcKey key;
  KeyModifiers modifiers;
  std::optional<std::uint16_t> code;  // nothing: the BIOS gives no code
};

// Designated initializers leave every unnamed flag false. kCapsShift and kNumShift pair a lock
// with Shift, and the two cancel for letters and the keypad.
constexpr KeyModifiers kPlain{};
constexpr KeyModifiers kShift{.shift = true};
constexpr KeyModifiers kCtrl{.ctrl = true};
constexpr KeyModifiers kAlt{.alt = true};
constexpr KeyModifiers kCaps{.capsLock = true};
constexpr KeyModifiers kCapsShift{.shift = true, .capsLock = true};
constexpr KeyModifiers kNum{.numLock = true};
constexpr KeyModifiers kNumShift{.shift = true, .numLock = true};

// Rows 18 to 20 show Caps Lock and Shift cancelling: a gives 0x1E61, Caps Lock gives 0x1E41, and
// both give 0x1E61 again. Rows 22 to 26 show that Num Lock turns keypad 4 from 0x4B00 (low byte 0)
// into 0x4B34, while grey Left stays 0x4B00 either way.
const auto kKeyCases = std::to_array<KeyCase>({
    /*  0 */ {"comma", PcKey::kComma, kPlain, 0x332C},
    /*  1 */ {"Shift+comma is <", PcKey::kComma, kShift, 0x333C},
    /*  2 */ {"period", PcKey::kPeriod, kPlain, 0x342E},
    /*  3 */ {"Shift+period is >", PcKey::kPeriod, kShift, 0x343E},
    /*  4 */ {"equals", PcKey::kEquals, kPlain, 0x0D3D},
    /*  5 */ {"Shift+equals is +", PcKey::kEquals, kShift, 0x0D2B},
    /*  6 */ {"minus", PcKey::kMinus, kPlain, 0x0C2D},
    /*  7 */ {"Space", PcKey::kSpace, kPlain, 0x3920},
    /*  8 */ {"Enter", PcKey::kEnter, kPlain, 0x1C0D},
    /*  9 */ {"Esc", PcKey::kEscape, kPlain, 0x011B},
    /* 10 */ {"Backspace", PcKey::kBackspace, kPlain, 0x0E08},
    /* 11 */ {"Tab", PcKey::kTab, kPlain, 0x0F09},
    /* 12 */ {"F1", PcKey::kF1, kPlain, 0x3B00},
    /* 13 */ {"Shift+F1", PcKey::kF1, kShift, 0x5400},
    /* 14 */ {"Ctrl+F1", PcKey::kF1, kCtrl, 0x5E00},
    /* 15 */ {"Alt+F1", PcKey::kF1, kAlt, 0x6800},
    /* 16 */ {"F12", PcKey::kF12, kPlain, 0x8600},
    /* 17 */ {"Ctrl+A", PcKey::kA, kCtrl, 0x1E01},
    /* 18 */ {"a", PcKey::kA, kPlain, 0x1E61},
    /* 19 */ {"Caps Lock a", PcKey::kA, kCaps, 0x1E41},
    /* 20 */ {"Caps Lock Shift+a", PcKey::kA, kCapsShift, 0x1E61},
    /* 21 */ {"Caps Lock leaves digits alone", PcKey::kDigit1, kCaps, 0x0231},
    /* 22 */ {"keypad 4, Num Lock off", PcKey::kKeypad4, kPlain, 0x4B00},
    /* 23 */ {"keypad 4, Num Lock on", PcKey::kKeypad4, kNum, 0x4B34},
    /* 24 */ {"keypad 4, Num Lock on, Shift", PcKey::kKeypad4, kNumShift, 0x4B00},
    /* 25 */ {"grey Left, Num Lock off", PcKey::kLeft, kPlain, 0x4B00},
    /* 26 */ {"grey Left, Num Lock on", PcKey::kLeft, kNum, 0x4B00},
    /* 27 */ {"grey Up", PcKey::kUp, kPlain, 0x4800},
    /* 28 */ {"Ctrl+1 gives nothing", PcKey::kDigit1, kCtrl, std::nullopt},
});
// Fails the build if a row is added or dropped without updating the count.
static_assert(kKeyCases.size() == 29);

TEST(BiosKeyCodeTest, GivesTheCodeOfTheUsKeyboard) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.name);
    // Both sides are optionals, so a nullopt row checks that no code is given at all, not just
    // some particular code.
    EXPECT_EQ(BiosKeyCode(c.key, c.modifiers), c.code);
  }
}

TEST(BiosKeyCodeTest, KeyOutsideTheTableGivesNothing) {
  // kCount lies past every key, so it has no entry: no code and scan code 0.
  EXPECT_EQ(BiosKeyCode(PcKey::kCount, kPlain), std::nullopt);
  EXPECT_EQ(ScanCodeOf(PcKey::kCount), 0);
}

TEST(ScanCodeOfTest, IsTheHighByteOfThePlainCode) {
  EXPECT_EQ(ScanCodeOf(PcKey::kComma), 0x33);
  EXPECT_EQ(ScanCodeOf(PcKey::kF1), 0x3B);
  EXPECT_EQ(ScanCodeOf(PcKey::kEscape), 0x01);
  EXPECT_EQ(ScanCodeOf(PcKey::kKeypad4), 0x4B);
  // Every key with a plain code reports that code's scan code.
  for (int k = 0; k < static_cast<int>(PcKey::kCount); ++k) {
    // The loop requires every key below kCount to have a plain code. ASSERT_TRUE leaves the test
    // at the first key without one, before the dereference below.
    const auto key = static_cast<PcKey>(k);
    const auto code = BiosKeyCode(key, kPlain);
    ASSERT_TRUE(code.has_value()) << "key " << k;
    // The shift keeps the high byte, so 0x332C gives 0x33, which is the comma's scan code.
    EXPECT_EQ(ScanCodeOf(key), *code >> 8) << "key " << k;
  }
}

// A single Shift in KeyModifiers maps to the left-Shift flag, and the lock flags add no shift
// bits.
TEST(ShiftFlagsOfTest, OneShiftCountsAsTheLeftOne) {
  EXPECT_EQ(ShiftFlagsOf(kPlain), 0);
  EXPECT_EQ(ShiftFlagsOf(kShift), bda::kLeftShift);
  EXPECT_EQ(ShiftFlagsOf(kCtrl), bda::kCtrl);
  EXPECT_EQ(ShiftFlagsOf(kAlt), bda::kAlt);
  // The lock keys are not shift keys.
  EXPECT_EQ(ShiftFlagsOf(kCapsShift), bda::kLeftShift);
}

struct TypedCase {
  std::uint8_t character;
  std::uint16_t code;
};

// Rows 8 and 9 have no key on the keyboard, so their word carries scan code 0 with the byte itself
// in the low half.
constexpr auto kTypedCases = std::to_array<TypedCase>({
    /* 0 */ {'<', 0x333C},  // Shift+comma
    /* 1 */ {',', 0x332C},
    /* 2 */ {'+', 0x0D2B},  // Shift+equals, not the keypad
    /* 3 */ {'5', 0x0635},  // the digit row, not the keypad
    /* 4 */ {'A', 0x1E41},
    /* 5 */ {'z', 0x2C7A},
    /* 6 */ {' ', 0x3920},
    /* 7 */ {'/', 0x352F},
    /* 8 */ {0x82, 0x0082},  // e acute: no key of the US keyboard carries it
    /* 9 */ {0xDB, 0x00DB},  // a block character
});
static_assert(kTypedCases.size() == 10);

TEST(TypedCharacterCodeTest, CarriesTheScanCodeOfTheUsKey) {
  for (const TypedCase& c : kTypedCases) {
    // int{} prints the byte as a number, not as a possibly unprintable char.
    EXPECT_EQ(TypedCharacterCode(c.character), c.code) << "character " << int{c.character};
  }
}

}  // namespace
}  // namespace pc
