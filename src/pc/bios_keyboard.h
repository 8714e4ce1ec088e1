// Keyboard services of the BIOS (interrupt 16h) over the 16-slot keyboard buffer in the BIOS
// data area, and the host side that types into it. Keystrokes typed faster than the program
// reads them wait, in order, in a host queue behind the buffer; none is ever dropped.
#pragma once

#include <cstdint>
#include <optional>

namespace pc {

// Function 00h: takes the next keystroke out of the buffer, waiting for one if need be; a
// Ctrl+Break requested while it waits ends the wait with 0000h.
// AH scan code, AL character.
std::uint16_t BiosReadKeystroke();
// Function 01h: the next keystroke, left in the buffer; nothing when none is waiting.
std::optional<std::uint16_t> BiosPeekKeystroke();
// Function 12h: AL the shift flags (bit 0 right Shift, bit 1 left Shift, ...), AH extended.
std::uint16_t BiosReadShiftStatus();

// Host side.
// Queues a keystroke. shiftFlags, when given, become the BIOS shift flags as the key is read
// (a terminal knows only the Shift state a key was typed with).
void QueueKeystroke(std::uint16_t code, std::optional<std::uint8_t> shiftFlags = std::nullopt);
// Sets the shift flags as the keys are held now (a window knows them).
void SetShiftFlags(std::uint8_t flags);
// Ctrl+Break: the console acts on it at its next write or key read.
void RequestBreak();
// Keystrokes waiting anywhere: in the BIOS buffer or behind it.
std::size_t PendingKeystrokes();

}  // namespace pc
