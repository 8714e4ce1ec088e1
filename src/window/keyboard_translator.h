// The window's keyboard: SDL key and text events turned into what a PC keyboard and its BIOS
// would put into the machine: key codes in the BIOS buffer, the shift flags as the keys are
// held, Ctrl+Break.
//
// SDL scan codes name key positions (USB usage codes), so they map one to one onto the keys of
// the US PC keyboard and their BIOS scan codes. Characters come from the user's own layout: for
// a key that types text, SDL sends the key press and then a text event; the keystroke is queued
// when the text arrives, carrying that character, with the key's own code when the US keyboard
// types the same character on it, else with pc::TypedCharacterCode. A key that types no text
// in this layout (a dead key, say) queues nothing. Keys that type no text on the US keyboard
// (Esc, Enter, arrows, function keys) and every Ctrl combination are queued at the key press,
// and the text that a layout may still send for them is ignored.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

#include "pc/key_codes.h"

namespace window {

// The key of the US PC keyboard at an SDL scan code's position; nothing for keys the PC
// keyboard lacks and for modifier and lock keys.
std::optional<pc::PcKey> PcKeyOf(SDL_Scancode scancode);

// The BIOS shift flags byte for SDL's modifier state: bit 0 right Shift, bit 1 left Shift,
// bit 2 Ctrl, bit 3 Alt, bit 4 Scroll Lock, bit 5 Num Lock, bit 6 Caps Lock.
std::uint8_t ShiftFlagsOfModState(std::uint16_t modState);
pc::KeyModifiers ModifiersOfModState(std::uint16_t modState);

// Alt held and digits typed on the keypad: on releasing Alt the BIOS stores the character with
// that decimal code (modulo 256, with scan code 0); a code of 0 stores nothing, and any other key
// pressed meanwhile cancels the entry.
class AltKeypadEntry {
 public:
  void AddDigit(int digit);
  void Cancel();
  // On the release of Alt: the character entered, if any; the entry starts afresh.
  std::optional<std::uint8_t> Finish();

 private:
  bool active_ = false;
  std::uint8_t value_ = 0;
};

class KeyboardTranslator {
 public:
  // Handles one event; events other than key presses, releases and text are ignored. Returns
  // true when a keystroke was queued or Ctrl+Break requested, so that the caller can let the
  // program read it before later events change the shift flags.
  bool Handle(const SDL_Event& event);
  // The window lost the keyboard: nothing is held any more.
  void ReleaseAll();

 private:
  // A key pressed that may still get its character from a text event.
  struct PendingKey {
    SDL_Scancode scancode;
    std::optional<std::uint16_t> code;  // the BIOS code for the key with the modifiers held
    std::uint8_t usCharacter;           // what the key types on the US keyboard, Ctrl and Alt aside
    bool altHeld;                       // the code is an Alt combination: queue it if no text comes
    bool queued;                        // already queued: a text event for it is only its echo
  };

  bool KeyDown(const SDL_KeyboardEvent& key);
  bool KeyUp(const SDL_KeyboardEvent& key);
  bool Text(const char* utf8);
  bool DeliverCharacter(std::uint8_t character);
  bool ResolvePending();
  void MarkQueued(SDL_Scancode scancode);
  void UpdateShiftFlags(std::uint16_t modState);

  std::optional<PendingKey> pending_;
  AltKeypadEntry altEntry_;
};

}  // namespace window
