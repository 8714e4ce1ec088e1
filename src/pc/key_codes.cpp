/*
 * Derives BIOS shift flags from modifiers, and gives a typed character the scan code of the first
 * key row that carries it, skipping the keypad rows and every key from F11 on.
 */
#include "pc/key_codes.h"

#include "pc/bios_data_area.h"

namespace pc {

std::uint8_t ShiftFlagsOf(const KeyModifiers& modifiers) {
  return static_cast<std::uint8_t>((modifiers.shift ? bda::kLeftShift : 0) |
                                   (modifiers.ctrl ? bda::kCtrl : 0) |
                                   (modifiers.alt ? bda::kAlt : 0));
}

std::uint16_t TypedCharacterCode(std::uint8_t character) {
  for (const KeyRow& row : kKeyRows) {
    if (row.kind == KeyRow::kKeypad || row.key >= PcKey::kF11) continue;
    if ((row.plain & 0xFF) == character || (row.shifted & 0xFF) == character) {
      // Zero, the low byte of the function-key codes, gets no scan code; 'A' (41h) gives 1E41h.
      if (character == 0) break;
      return static_cast<std::uint16_t>((row.plain & 0xFF00) | character);
    }
  }
  return character;
}

}  // namespace pc
