// What the keys a terminal reports mean on a PC keyboard. ncurses decodes the terminal's
// escape sequences into characters and named keys; this turns those into the key codes the
// BIOS gives (pc/key_codes.h), with the Shift state each key was typed with. A terminal reports
// only the keys that make characters or sequences, so Shift, Ctrl and Alt are known only as
// part of a key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/key_codes.h"

namespace terminal {

struct KeyPress {
  pc::PcKey key;
  pc::KeyModifiers modifiers;
};

struct Keystroke {
  std::uint16_t code;       // scan code high, character low
  std::uint8_t shiftFlags;  // the BIOS shift flags the key was typed with
  friend bool operator==(const Keystroke&, const Keystroke&) = default;
};

enum class InputKind {
  kKeystroke,
  kBreak,    // Ctrl+C, which acts as Ctrl+Break
  kIgnored,  // nothing on a PC keyboard, or a combination the BIOS ignores
};

struct KeyInput {
  InputKind kind = InputKind::kIgnored;
  Keystroke keystroke{};
};

// The US-keyboard key of an ASCII character, control characters included: "<" is the comma
// key with Shift, 01h is Ctrl+A, 7Fh is Backspace. Nothing beyond ASCII.
std::optional<KeyPress> KeyPressOfCharacter(char32_t character);

// The key of an ncurses key name as keyname() gives it: "KEY_LEFT", "KEY_F(14)" (xterm's
// numbering: F13..F24 are Shift+F1..F12, then Ctrl, Ctrl+Shift, Alt and Alt+Shift), "KEY_SR",
// or an extended name such as "kLFT5" (xterm's modifier number after the key: 2 Shift, 3 Alt,
// 5 Ctrl, and their sums plus one).
std::optional<KeyPress> KeyPressOfKeyName(std::string_view name);

// The xterm modifier number (2..8) as modifiers; nothing for others.
std::optional<pc::KeyModifiers> XtermModifiers(int number);

// What a typed character means. alt: it came right after an Esc, as terminals send Alt+key.
// Characters beyond ASCII that code page 437 can show arrive as that character with the scan
// code of the US key carrying it, or 0.
KeyInput InputOfCharacter(char32_t character, bool alt = false);
// What a key reported by name means.
KeyInput InputOfKeyPress(const KeyPress& press, bool alt = false);

// The sequences xterm and the terminals that follow it send for the cursor, editing and
// function keys, plain and with modifiers ("\x1b[1;5D" is Ctrl+Left). Where a terminal's
// description lacks one, the front end teaches it to ncurses, so that such a key is still
// decoded as a key and never arrives as loose characters.
struct KeySequence {
  std::string sequence;
  KeyPress press;
};
std::vector<KeySequence> XtermKeySequences();

// The sequences of the numeric keypad in its application mode, which the front end turns on:
// digits and point as typed with Num Lock on, + - * / and Enter, as xterm, tmux and screen
// send them (Esc O p..y, n, k, m, j, o, M) and the Linux console too (Esc O l for +).
// linuxConsole: the terminal's F1..F4 are not Esc O P..S, so Esc O Q, R and S are the
// console's keypad / * and -.
std::vector<KeySequence> KeypadSequences(bool linuxConsole);

// The rest of an escape sequence that ncurses did not recognise, so that its bytes are dropped
// instead of arriving as typed keys: after Esc and "[" parameters and intermediates up to a
// final byte (40h..7Eh), after Esc and "O" one more byte, after Esc and "_" a kitty graphics
// answer ("G", printable characters, then Esc and backslash) and after Esc and "]" a colour
// answer (a digit, printable characters, then BEL or Esc and backslash) that came after the
// start-up questions had stopped waiting.
class SequenceTail {
 public:
  // Whether a character after Esc starts a sequence.
  static bool Starts(char32_t introducer);
  explicit SequenceTail(char32_t introducer) : introducer_(introducer) {}
  // Takes the next character; true when it ends the sequence.
  bool Take(char32_t character);

 private:
  char32_t introducer_;
  std::size_t taken_ = 0;
  bool escape_ = false;
};

}  // namespace terminal
