/*
 * Turns browser key events into the BIOS keyboard state. A table maps each KeyboardEvent.code to a
 * PC key, and compile-time checks hold it to every PcKey exactly once. HandleKeyEvent writes the
 * event's modifiers into the BIOS shift flags on every event, press or release. For a press it
 * then requests Break, or queues a keystroke. That keystroke is the US code of the key, or, when
 * the layout types a different printable character, that character in CP437. ReleaseAllKeys clears
 * the held-key flags when the canvas loses the keyboard.
 */
#include "web/web_keyboard.h"

#include <array>

#include "pc/bios_keyboard.h"
#include "pc/cp437.h"
#include "utf8/utf8.h"

namespace web {
namespace {

using pc::PcKey;

// One row of the table: a browser code and the PC key wired at its place.
struct CodeKey {
  std::string_view code;
  PcKey key;
};

// Every key of the US PC keyboard by its KeyboardEvent.code. The key right of the apostrophe on
// ISO keyboards ("IntlBackslash" is left of Z; "Backslash" is reported for the ISO key beside
// Enter) sits where the US backslash key is wired, scan code 2Bh.
constexpr std::array<CodeKey, 90> kCodeKeys{{
    {"Escape", PcKey::kEscape},
    {"Digit1", PcKey::kDigit1},
    {"Digit2", PcKey::kDigit2},
    {"Digit3", PcKey::kDigit3},
    {"Digit4", PcKey::kDigit4},
    {"Digit5", PcKey::kDigit5},
    {"Digit6", PcKey::kDigit6},
    {"Digit7", PcKey::kDigit7},
    {"Digit8", PcKey::kDigit8},
    {"Digit9", PcKey::kDigit9},
    {"Digit0", PcKey::kDigit0},
    {"Minus", PcKey::kMinus},
    {"Equal", PcKey::kEquals},
    {"Backspace", PcKey::kBackspace},
    {"Tab", PcKey::kTab},
    {"KeyQ", PcKey::kQ},
    {"KeyW", PcKey::kW},
    {"KeyE", PcKey::kE},
    {"KeyR", PcKey::kR},
    {"KeyT", PcKey::kT},
    {"KeyY", PcKey::kY},
    {"KeyU", PcKey::kU},
    {"KeyI", PcKey::kI},
    {"KeyO", PcKey::kO},
    {"KeyP", PcKey::kP},
    {"BracketLeft", PcKey::kLeftBracket},
    {"BracketRight", PcKey::kRightBracket},
    {"Enter", PcKey::kEnter},
    {"KeyA", PcKey::kA},
    {"KeyS", PcKey::kS},
    {"KeyD", PcKey::kD},
    {"KeyF", PcKey::kF},
    {"KeyG", PcKey::kG},
    {"KeyH", PcKey::kH},
    {"KeyJ", PcKey::kJ},
    {"KeyK", PcKey::kK},
    {"KeyL", PcKey::kL},
    {"Semicolon", PcKey::kSemicolon},
    {"Quote", PcKey::kApostrophe},
    {"Backquote", PcKey::kBackquote},
    {"Backslash", PcKey::kBackslash},
    {"KeyZ", PcKey::kZ},
    {"KeyX", PcKey::kX},
    {"KeyC", PcKey::kC},
    {"KeyV", PcKey::kV},
    {"KeyB", PcKey::kB},
    {"KeyN", PcKey::kN},
    {"KeyM", PcKey::kM},
    {"Comma", PcKey::kComma},
    {"Period", PcKey::kPeriod},
    {"Slash", PcKey::kSlash},
    {"NumpadMultiply", PcKey::kKeypadStar},
    {"Space", PcKey::kSpace},
    {"F1", PcKey::kF1},
    {"F2", PcKey::kF2},
    {"F3", PcKey::kF3},
    {"F4", PcKey::kF4},
    {"F5", PcKey::kF5},
    {"F6", PcKey::kF6},
    {"F7", PcKey::kF7},
    {"F8", PcKey::kF8},
    {"F9", PcKey::kF9},
    {"F10", PcKey::kF10},
    {"Numpad7", PcKey::kKeypad7},
    {"Numpad8", PcKey::kKeypad8},
    {"Numpad9", PcKey::kKeypad9},
    {"NumpadSubtract", PcKey::kKeypadMinus},
    {"Numpad4", PcKey::kKeypad4},
    {"Numpad5", PcKey::kKeypad5},
    {"Numpad6", PcKey::kKeypad6},
    {"NumpadAdd", PcKey::kKeypadPlus},
    {"Numpad1", PcKey::kKeypad1},
    {"Numpad2", PcKey::kKeypad2},
    {"Numpad3", PcKey::kKeypad3},
    {"Numpad0", PcKey::kKeypad0},
    {"NumpadDecimal", PcKey::kKeypadPoint},
    {"F11", PcKey::kF11},
    {"F12", PcKey::kF12},
    {"Home", PcKey::kHome},
    {"ArrowUp", PcKey::kUp},
    {"PageUp", PcKey::kPageUp},
    {"ArrowLeft", PcKey::kLeft},
    {"ArrowRight", PcKey::kRight},
    {"End", PcKey::kEnd},
    {"ArrowDown", PcKey::kDown},
    {"PageDown", PcKey::kPageDown},
    {"Insert", PcKey::kInsert},
    {"Delete", PcKey::kDelete},
    {"NumpadEnter", PcKey::kKeypadEnter},
    {"NumpadDivide", PcKey::kKeypadSlash},
}};
// This size check, together with EveryPcKeyHasACode, means each PcKey appears exactly once: kCount
// rows in which every key is present leave no room for a duplicate.
static_assert(kCodeKeys.size() == static_cast<std::size_t>(PcKey::kCount), "every PC key once");

// A quadratic scan, which is fine because it runs only at compile time.
constexpr bool EveryPcKeyHasACode() {
  for (std::size_t key = 0; key < static_cast<std::size_t>(PcKey::kCount); ++key) {
    bool found = false;
    for (const CodeKey& entry : kCodeKeys) found |= static_cast<std::size_t>(entry.key) == key;
    if (!found) return false;
  }
  return true;
}
static_assert(EveryPcKeyHasACode());

constexpr std::string_view kPauseCode = "Pause";  // with Ctrl, the Break key
// Low bytes from 20h up count as printable, 80h and above included; 7Fh is not.
constexpr std::uint8_t kFirstPrintable = 0x20;
constexpr std::uint8_t kDelete = 0x7F;
constexpr std::uint16_t kCharacterMask = 0xFF;
constexpr std::uint8_t kInsertActive = 0x80;  // toggled by the BIOS itself, kept as it is
constexpr std::uint8_t kHeldKeyFlags = 0x0F;  // bits 0..3: Shift, Shift, Ctrl, Alt
// Lock bits, set from the browser's lock state on every event.
constexpr std::uint8_t kNumLockActive = 0x20;
constexpr std::uint8_t kCapsLockActive = 0x40;

// The character a key code types, when it is one that a layout could type instead.
std::uint8_t PrintableCharacterOf(std::optional<std::uint16_t> code) {
  if (!code) return 0;
  const auto character = static_cast<std::uint8_t>(*code & kCharacterMask);
  return (character >= kFirstPrintable && character != kDelete) ? character : 0;
}

// Keeps only Insert from the current flags and rebuilds the locks and held keys from the event, so
// a missed release is corrected by the next event.
void UpdateShiftFlags(const pc::KeyModifiers& modifiers) {
  const auto kept = static_cast<std::uint8_t>(pc::BiosReadShiftStatus() & kInsertActive);
  const auto locks = static_cast<std::uint8_t>((modifiers.numLock ? kNumLockActive : 0) |
                                               (modifiers.capsLock ? kCapsLockActive : 0));
  pc::SetShiftFlags(static_cast<std::uint8_t>(kept | locks | pc::ShiftFlagsOf(modifiers)));
}

// Returns false when the combination has no BIOS code, so nothing counts as handed over.
bool Queue(std::optional<std::uint16_t> code) {
  if (!code) return false;
  pc::QueueKeystroke(*code);
  return true;
}

}  // namespace

// A linear search that returns nothing for codes the table lacks.
std::optional<pc::PcKey> PcKeyOfCode(std::string_view code) {
  for (const CodeKey& entry : kCodeKeys)
    if (entry.code == code) return entry.key;
  return std::nullopt;
}

bool HandleKeyEvent(const BrowserKeyEvent& event) {
  // Flags are updated before the down check, so releasing Shift or Ctrl shows at once.
  UpdateShiftFlags(event.modifiers);
  if (!event.down) return false;
  const pc::KeyModifiers& modifiers = event.modifiers;
  const std::optional<PcKey> key = PcKeyOfCode(event.code);
  // This comes before the table lookup, because "Pause" has no row.
  if (modifiers.ctrl && (event.code == kPauseCode || key == PcKey::kC)) {
    pc::RequestBreak();
    return true;
  }
  if (!key) return false;
  const std::optional<std::uint16_t> code = pc::BiosKeyCode(*key, modifiers);
  // Leaving out Ctrl and Alt gives the character the key types on a US layout, where Shift and
  // Caps Lock still count.
  pc::KeyModifiers textModifiers = modifiers;
  textModifiers.ctrl = textModifiers.alt = false;
  const std::uint8_t usCharacter = PrintableCharacterOf(pc::BiosKeyCode(*key, textModifiers));
  // Ctrl and Alt combinations, and keys that type no printable character such as arrows or Enter,
  // keep their US code whatever the layout.
  if (modifiers.ctrl || modifiers.alt || usCharacter == 0) return Queue(code);
  // The layout decides what is typed. For example, if KeyQ's key text is "a", then 'a' differs
  // from the US 'q' and is typed as a character of its own.
  const std::optional<char32_t> typed = utf8::SingleCharacter(event.key);
  if (!typed) return false;  // a dead key, or a key this layout types nothing with
  const std::optional<std::uint8_t> character = pc::UnicodeToCp437(*typed);
  // A character that CP437 lacks types nothing.
  if (!character) return false;
  // When the character matches, the US code is queued, so the key's scan code stays in it.
  if (*character == usCharacter) return Queue(code);
  return Queue(pc::TypedCharacterCode(*character));
}

// Clears bits 0..3, the held Shift, Ctrl and Alt keys, while Insert and the locks stay as they
// are.
void ReleaseAllKeys() {
  const auto flags = static_cast<std::uint8_t>(pc::BiosReadShiftStatus() & ~kHeldKeyFlags);
  pc::SetShiftFlags(flags);
}

}  // namespace web
