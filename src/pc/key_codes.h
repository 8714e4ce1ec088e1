// Keys as neutral events, and the one table that turns them into the key codes the BIOS
// reports: the scan code of the US keyboard in the high byte, the character in the low byte.
// Front ends translate their own key events into these and know nothing of scan codes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace pc {

// clang-format off
enum class PcKey : std::uint8_t {
  kEscape, kDigit1, kDigit2, kDigit3, kDigit4, kDigit5, kDigit6, kDigit7, kDigit8, kDigit9,
  kDigit0, kMinus, kEquals, kBackspace, kTab, kQ, kW, kE, kR, kT, kY, kU, kI, kO, kP,
  kLeftBracket, kRightBracket, kEnter, kA, kS, kD, kF, kG, kH, kJ, kK, kL, kSemicolon,
  kApostrophe, kBackquote, kBackslash, kZ, kX, kC, kV, kB, kN, kM, kComma, kPeriod, kSlash,
  kKeypadStar, kSpace, kF1, kF2, kF3, kF4, kF5, kF6, kF7, kF8, kF9, kF10,
  kKeypad7, kKeypad8, kKeypad9, kKeypadMinus, kKeypad4, kKeypad5, kKeypad6, kKeypadPlus,
  kKeypad1, kKeypad2, kKeypad3, kKeypad0, kKeypadPoint, kF11, kF12,
  // The grey keys of an enhanced keyboard: the same codes as the keypad's navigation keys,
  // whatever Num Lock is.
  kHome, kUp, kPageUp, kLeft, kRight, kEnd, kDown, kPageDown, kInsert, kDelete,
  kKeypadEnter, kKeypadSlash,
  kCount
};
// clang-format on

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool capsLock = false;
  bool numLock = false;
};

// One row per key: the codes the BIOS reports plain, with Shift, with Ctrl and with Alt
// (0: the BIOS gives no code). Letters follow Caps Lock, keypad keys Num Lock.
struct KeyRow {
  PcKey key;
  std::uint16_t plain, shifted, ctrl, alt;
  enum Kind : std::uint8_t { kOther, kLetter, kKeypad } kind;
};

// clang-format off
inline constexpr auto kKeyRows = std::to_array<KeyRow>({
    /*  0 */ {PcKey::kEscape,       0x011B, 0x011B, 0x011B, 0x0100, KeyRow::kOther},
    /*  1 */ {PcKey::kDigit1,       0x0231, 0x0221, 0x0000, 0x7800, KeyRow::kOther},
    /*  2 */ {PcKey::kDigit2,       0x0332, 0x0340, 0x0300, 0x7900, KeyRow::kOther},
    /*  3 */ {PcKey::kDigit3,       0x0433, 0x0423, 0x0000, 0x7A00, KeyRow::kOther},
    /*  4 */ {PcKey::kDigit4,       0x0534, 0x0524, 0x0000, 0x7B00, KeyRow::kOther},
    /*  5 */ {PcKey::kDigit5,       0x0635, 0x0625, 0x0000, 0x7C00, KeyRow::kOther},
    /*  6 */ {PcKey::kDigit6,       0x0736, 0x075E, 0x071E, 0x7D00, KeyRow::kOther},
    /*  7 */ {PcKey::kDigit7,       0x0837, 0x0826, 0x0000, 0x7E00, KeyRow::kOther},
    /*  8 */ {PcKey::kDigit8,       0x0938, 0x092A, 0x0000, 0x7F00, KeyRow::kOther},
    /*  9 */ {PcKey::kDigit9,       0x0A39, 0x0A28, 0x0000, 0x8000, KeyRow::kOther},
    /* 10 */ {PcKey::kDigit0,       0x0B30, 0x0B29, 0x0000, 0x8100, KeyRow::kOther},
    /* 11 */ {PcKey::kMinus,        0x0C2D, 0x0C5F, 0x0C1F, 0x8200, KeyRow::kOther},
    /* 12 */ {PcKey::kEquals,       0x0D3D, 0x0D2B, 0x0000, 0x8300, KeyRow::kOther},
    /* 13 */ {PcKey::kBackspace,    0x0E08, 0x0E08, 0x0E7F, 0x0E00, KeyRow::kOther},
    /* 14 */ {PcKey::kTab,          0x0F09, 0x0F00, 0x9400, 0xA500, KeyRow::kOther},
    /* 15 */ {PcKey::kQ,            0x1071, 0x1051, 0x1011, 0x1000, KeyRow::kLetter},
    /* 16 */ {PcKey::kW,            0x1177, 0x1157, 0x1117, 0x1100, KeyRow::kLetter},
    /* 17 */ {PcKey::kE,            0x1265, 0x1245, 0x1205, 0x1200, KeyRow::kLetter},
    /* 18 */ {PcKey::kR,            0x1372, 0x1352, 0x1312, 0x1300, KeyRow::kLetter},
    /* 19 */ {PcKey::kT,            0x1474, 0x1454, 0x1414, 0x1400, KeyRow::kLetter},
    /* 20 */ {PcKey::kY,            0x1579, 0x1559, 0x1519, 0x1500, KeyRow::kLetter},
    /* 21 */ {PcKey::kU,            0x1675, 0x1655, 0x1615, 0x1600, KeyRow::kLetter},
    /* 22 */ {PcKey::kI,            0x1769, 0x1749, 0x1709, 0x1700, KeyRow::kLetter},
    /* 23 */ {PcKey::kO,            0x186F, 0x184F, 0x180F, 0x1800, KeyRow::kLetter},
    /* 24 */ {PcKey::kP,            0x1970, 0x1950, 0x1910, 0x1900, KeyRow::kLetter},
    /* 25 */ {PcKey::kLeftBracket,  0x1A5B, 0x1A7B, 0x1A1B, 0x1A00, KeyRow::kOther},
    /* 26 */ {PcKey::kRightBracket, 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00, KeyRow::kOther},
    /* 27 */ {PcKey::kEnter,        0x1C0D, 0x1C0D, 0x1C0A, 0x1C00, KeyRow::kOther},
    /* 28 */ {PcKey::kA,            0x1E61, 0x1E41, 0x1E01, 0x1E00, KeyRow::kLetter},
    /* 29 */ {PcKey::kS,            0x1F73, 0x1F53, 0x1F13, 0x1F00, KeyRow::kLetter},
    /* 30 */ {PcKey::kD,            0x2064, 0x2044, 0x2004, 0x2000, KeyRow::kLetter},
    /* 31 */ {PcKey::kF,            0x2166, 0x2146, 0x2106, 0x2100, KeyRow::kLetter},
    /* 32 */ {PcKey::kG,            0x2267, 0x2247, 0x2207, 0x2200, KeyRow::kLetter},
    /* 33 */ {PcKey::kH,            0x2368, 0x2348, 0x2308, 0x2300, KeyRow::kLetter},
    /* 34 */ {PcKey::kJ,            0x246A, 0x244A, 0x240A, 0x2400, KeyRow::kLetter},
    /* 35 */ {PcKey::kK,            0x256B, 0x254B, 0x250B, 0x2500, KeyRow::kLetter},
    /* 36 */ {PcKey::kL,            0x266C, 0x264C, 0x260C, 0x2600, KeyRow::kLetter},
    /* 37 */ {PcKey::kSemicolon,    0x273B, 0x273A, 0x0000, 0x2700, KeyRow::kOther},
    /* 38 */ {PcKey::kApostrophe,   0x2827, 0x2822, 0x0000, 0x2800, KeyRow::kOther},
    /* 39 */ {PcKey::kBackquote,    0x2960, 0x297E, 0x0000, 0x2900, KeyRow::kOther},
    /* 40 */ {PcKey::kBackslash,    0x2B5C, 0x2B7C, 0x2B1C, 0x2B00, KeyRow::kOther},
    /* 41 */ {PcKey::kZ,            0x2C7A, 0x2C5A, 0x2C1A, 0x2C00, KeyRow::kLetter},
    /* 42 */ {PcKey::kX,            0x2D78, 0x2D58, 0x2D18, 0x2D00, KeyRow::kLetter},
    /* 43 */ {PcKey::kC,            0x2E63, 0x2E43, 0x2E03, 0x2E00, KeyRow::kLetter},
    /* 44 */ {PcKey::kV,            0x2F76, 0x2F56, 0x2F16, 0x2F00, KeyRow::kLetter},
    /* 45 */ {PcKey::kB,            0x3062, 0x3042, 0x3002, 0x3000, KeyRow::kLetter},
    /* 46 */ {PcKey::kN,            0x316E, 0x314E, 0x310E, 0x3100, KeyRow::kLetter},
    /* 47 */ {PcKey::kM,            0x326D, 0x324D, 0x320D, 0x3200, KeyRow::kLetter},
    /* 48 */ {PcKey::kComma,        0x332C, 0x333C, 0x0000, 0x3300, KeyRow::kOther},
    /* 49 */ {PcKey::kPeriod,       0x342E, 0x343E, 0x0000, 0x3400, KeyRow::kOther},
    /* 50 */ {PcKey::kSlash,        0x352F, 0x353F, 0x0000, 0x3500, KeyRow::kOther},
    /* 51 */ {PcKey::kKeypadStar,   0x372A, 0x372A, 0x9600, 0x3700, KeyRow::kOther},
    /* 52 */ {PcKey::kSpace,        0x3920, 0x3920, 0x3920, 0x3920, KeyRow::kOther},
    /* 53 */ {PcKey::kF1,           0x3B00, 0x5400, 0x5E00, 0x6800, KeyRow::kOther},
    /* 54 */ {PcKey::kF2,           0x3C00, 0x5500, 0x5F00, 0x6900, KeyRow::kOther},
    /* 55 */ {PcKey::kF3,           0x3D00, 0x5600, 0x6000, 0x6A00, KeyRow::kOther},
    /* 56 */ {PcKey::kF4,           0x3E00, 0x5700, 0x6100, 0x6B00, KeyRow::kOther},
    /* 57 */ {PcKey::kF5,           0x3F00, 0x5800, 0x6200, 0x6C00, KeyRow::kOther},
    /* 58 */ {PcKey::kF6,           0x4000, 0x5900, 0x6300, 0x6D00, KeyRow::kOther},
    /* 59 */ {PcKey::kF7,           0x4100, 0x5A00, 0x6400, 0x6E00, KeyRow::kOther},
    /* 60 */ {PcKey::kF8,           0x4200, 0x5B00, 0x6500, 0x6F00, KeyRow::kOther},
    /* 61 */ {PcKey::kF9,           0x4300, 0x5C00, 0x6600, 0x7000, KeyRow::kOther},
    /* 62 */ {PcKey::kF10,          0x4400, 0x5D00, 0x6700, 0x7100, KeyRow::kOther},
    // Keypad: "plain" is the navigation code, "shifted" the digit that Num Lock gives.
    /* 63 */ {PcKey::kKeypad7,      0x4700, 0x4737, 0x7700, 0x0000, KeyRow::kKeypad},
    /* 64 */ {PcKey::kKeypad8,      0x4800, 0x4838, 0x8D00, 0x0000, KeyRow::kKeypad},
    /* 65 */ {PcKey::kKeypad9,      0x4900, 0x4939, 0x8400, 0x0000, KeyRow::kKeypad},
    /* 66 */ {PcKey::kKeypadMinus,  0x4A2D, 0x4A2D, 0x8E00, 0x4A00, KeyRow::kOther},
    /* 67 */ {PcKey::kKeypad4,      0x4B00, 0x4B34, 0x7300, 0x0000, KeyRow::kKeypad},
    /* 68 */ {PcKey::kKeypad5,      0x4C00, 0x4C35, 0x8F00, 0x0000, KeyRow::kKeypad},
    /* 69 */ {PcKey::kKeypad6,      0x4D00, 0x4D36, 0x7400, 0x0000, KeyRow::kKeypad},
    /* 70 */ {PcKey::kKeypadPlus,   0x4E2B, 0x4E2B, 0x9000, 0x4E00, KeyRow::kOther},
    /* 71 */ {PcKey::kKeypad1,      0x4F00, 0x4F31, 0x7500, 0x0000, KeyRow::kKeypad},
    /* 72 */ {PcKey::kKeypad2,      0x5000, 0x5032, 0x9100, 0x0000, KeyRow::kKeypad},
    /* 73 */ {PcKey::kKeypad3,      0x5100, 0x5133, 0x7600, 0x0000, KeyRow::kKeypad},
    /* 74 */ {PcKey::kKeypad0,      0x5200, 0x5230, 0x9200, 0x0000, KeyRow::kKeypad},
    /* 75 */ {PcKey::kKeypadPoint,  0x5300, 0x532E, 0x9300, 0x0000, KeyRow::kKeypad},
    /* 76 */ {PcKey::kF11,          0x8500, 0x8700, 0x8900, 0x8B00, KeyRow::kOther},
    /* 77 */ {PcKey::kF12,          0x8600, 0x8800, 0x8A00, 0x8C00, KeyRow::kOther},
    /* 78 */ {PcKey::kHome,         0x4700, 0x4700, 0x7700, 0x9700, KeyRow::kOther},
    /* 79 */ {PcKey::kUp,           0x4800, 0x4800, 0x8D00, 0x9800, KeyRow::kOther},
    /* 80 */ {PcKey::kPageUp,       0x4900, 0x4900, 0x8400, 0x9900, KeyRow::kOther},
    /* 81 */ {PcKey::kLeft,         0x4B00, 0x4B00, 0x7300, 0x9B00, KeyRow::kOther},
    /* 82 */ {PcKey::kRight,        0x4D00, 0x4D00, 0x7400, 0x9D00, KeyRow::kOther},
    /* 83 */ {PcKey::kEnd,          0x4F00, 0x4F00, 0x7500, 0x9F00, KeyRow::kOther},
    /* 84 */ {PcKey::kDown,         0x5000, 0x5000, 0x9100, 0xA000, KeyRow::kOther},
    /* 85 */ {PcKey::kPageDown,     0x5100, 0x5100, 0x7600, 0xA100, KeyRow::kOther},
    /* 86 */ {PcKey::kInsert,       0x5200, 0x5200, 0x9200, 0xA200, KeyRow::kOther},
    /* 87 */ {PcKey::kDelete,       0x5300, 0x5300, 0x9300, 0xA300, KeyRow::kOther},
    /* 88 */ {PcKey::kKeypadEnter,  0x1C0D, 0x1C0D, 0x1C0A, 0xA600, KeyRow::kOther},
    /* 89 */ {PcKey::kKeypadSlash,  0x352F, 0x352F, 0x9500, 0xA400, KeyRow::kOther},
});
// clang-format on
static_assert(kKeyRows.size() == static_cast<std::size_t>(PcKey::kCount));

constexpr bool RowsInKeyOrder() {
  for (std::size_t i = 0; i < kKeyRows.size(); ++i)
    if (static_cast<std::size_t>(kKeyRows[i].key) != i) return false;
  return true;
}
static_assert(RowsInKeyOrder(), "key rows must stand in PcKey order");

constexpr const KeyRow& KeyRowOf(PcKey key) { return kKeyRows[static_cast<std::size_t>(key)]; }

// The key code the BIOS gives for the key with these modifiers; nothing for a combination the
// BIOS ignores (Ctrl+1, say).
constexpr std::optional<std::uint16_t> BiosKeyCode(PcKey key, const KeyModifiers& modifiers) {
  if (key >= PcKey::kCount) return std::nullopt;
  const KeyRow& row = KeyRowOf(key);
  std::uint16_t code;
  if (modifiers.alt) {
    code = row.alt;
  } else if (modifiers.ctrl) {
    code = row.ctrl;
  } else {
    bool shifted = modifiers.shift;
    // Caps Lock shifts letters only, Num Lock the keypad only; Shift undoes either.
    if (row.kind == KeyRow::kLetter && modifiers.capsLock) shifted = !shifted;
    if (row.kind == KeyRow::kKeypad && modifiers.numLock) shifted = !shifted;
    code = shifted ? row.shifted : row.plain;
  }
  if (code == 0) return std::nullopt;
  return code;
}

// The code of the key pressed alone, and with Shift: what programs compare keys with.
constexpr std::uint16_t PlainKeyCode(PcKey key) { return KeyRowOf(key).plain; }
constexpr std::uint16_t ShiftedKeyCode(PcKey key) { return KeyRowOf(key).shifted; }
// The scan code of the key, as the BIOS reports it with the key's plain code.
constexpr std::uint8_t ScanCodeOf(PcKey key) {
  if (key >= PcKey::kCount) return 0;
  return static_cast<std::uint8_t>(KeyRowOf(key).plain >> 8);
}

// The BIOS shift flags for these modifiers (one Shift key counts as the left one).
std::uint8_t ShiftFlagsOf(const KeyModifiers& modifiers);
// A character typed in the user's layout (code page 437) arrives with the scan code of the key
// that carries it on the US keyboard, or 0 where none does.
std::uint16_t TypedCharacterCode(std::uint8_t character);

}  // namespace pc
