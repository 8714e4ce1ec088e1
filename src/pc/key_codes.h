// Keys as neutral events, and the one table that turns them into the key codes the BIOS
// reports: the scan code of the US keyboard in the high byte, the character in the low byte.
// Front ends translate their own key events into these and know nothing of scan codes.
#pragma once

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

// The key code the BIOS gives for the key with these modifiers; nothing for a combination the
// BIOS ignores (Ctrl+1, say).
std::optional<std::uint16_t> BiosKeyCode(PcKey key, const KeyModifiers& modifiers);
// The scan code of the key, as the BIOS reports it with the key's plain code.
std::uint8_t ScanCodeOf(PcKey key);
// The BIOS shift flags for these modifiers (one Shift key counts as the left one).
std::uint8_t ShiftFlagsOf(const KeyModifiers& modifiers);
// A character typed in the user's layout (code page 437) arrives with the scan code of the key
// that carries it on the US keyboard, or 0 where none does.
std::uint16_t TypedCharacterCode(std::uint8_t character);

}  // namespace pc
