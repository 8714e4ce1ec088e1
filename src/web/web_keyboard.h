// The page's keyboard: browser key events turned into what a PC keyboard and its BIOS would put
// into the machine: key codes in the BIOS buffer, the shift flags as the keys are held, and
// Ctrl+Break for Ctrl+C (as in the terminal) and Ctrl+Pause.
//
// KeyboardEvent.code names a key's position (the US layout's names), so one table maps it onto
// the keys of the US PC keyboard. Characters come from the user's own layout: for a key that
// types text, KeyboardEvent.key carries the character; the keystroke gets the key's own code when
// the US keyboard types the same character on it, else pc::TypedCharacterCode. A key that types
// nothing in this layout (a dead key) queues nothing. Keys that type no text on the US keyboard
// (Esc, Enter, arrows, function keys) and Ctrl and Alt combinations are queued by their code.
// Nothing here knows the browser: the page hands the event's fields over as plain values.
#pragma once

#include <optional>
#include <string_view>

#include "pc/key_codes.h"

namespace web {

struct BrowserKeyEvent {
  bool down = true;       // keydown; false for keyup
  std::string_view code;  // KeyboardEvent.code, "KeyA"
  std::string_view key;   // KeyboardEvent.key, UTF-8: "a", "Dead", "ArrowUp"
  pc::KeyModifiers modifiers;
};

// The key of the US PC keyboard at a KeyboardEvent.code; nothing for keys the PC keyboard lacks
// and for modifier and lock keys.
std::optional<pc::PcKey> PcKeyOfCode(std::string_view code);

// Hands one event to the machine: updates the shift flags, queues the keystroke or requests the
// break. Returns true when a keystroke was queued or a break requested, so that the caller lets
// the program read it before later events change the shift flags.
bool HandleKeyEvent(const BrowserKeyEvent& event);

// The page lost the keyboard: no key is held any more.
void ReleaseAllKeys();

}  // namespace web
