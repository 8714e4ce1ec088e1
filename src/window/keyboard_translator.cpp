/*
 * Turns SDL key and text events into BIOS keystrokes, break requests and shift flags. Handle
 * dispatches to KeyDown, KeyUp and Text. Every key event rewrites the BIOS shift flags from SDL's
 * modifier state before anything is queued. KeyDown queues breaks, Ctrl combinations and keys
 * without US text at once and marks them so their text echo is dropped. A key that types text is
 * held in pending_ until its text event, the next key-down or its own release resolves it. Alt
 * plus keypad digits builds up in altEntry_, and the release of Alt in KeyUp finishes it.
 */
#include "window/keyboard_translator.h"

#include <array>
#include <vector>

#include "pc/bios_data_area.h"
#include "pc/bios_keyboard.h"
#include "pc/cp437.h"

namespace window {
namespace {

using pc::PcKey;

// One row of the position table: an SDL scan code and the PC key wired there.
struct ScancodeKey {
  SDL_Scancode scancode;
  PcKey key;
};

// Every key of the US PC keyboard by its position. The key right of the apostrophe on ISO
// keyboards (SDL's "non-US hash") sits where the US backslash key is wired, scan code 2Bh.
constexpr auto kScancodeKeys = std::to_array<ScancodeKey>({
    /*  0 */ {SDL_SCANCODE_ESCAPE, PcKey::kEscape},
    /*  1 */ {SDL_SCANCODE_1, PcKey::kDigit1},
    /*  2 */ {SDL_SCANCODE_2, PcKey::kDigit2},
    /*  3 */ {SDL_SCANCODE_3, PcKey::kDigit3},
    /*  4 */ {SDL_SCANCODE_4, PcKey::kDigit4},
    /*  5 */ {SDL_SCANCODE_5, PcKey::kDigit5},
    /*  6 */ {SDL_SCANCODE_6, PcKey::kDigit6},
    /*  7 */ {SDL_SCANCODE_7, PcKey::kDigit7},
    /*  8 */ {SDL_SCANCODE_8, PcKey::kDigit8},
    /*  9 */ {SDL_SCANCODE_9, PcKey::kDigit9},
    /* 10 */ {SDL_SCANCODE_0, PcKey::kDigit0},
    /* 11 */ {SDL_SCANCODE_MINUS, PcKey::kMinus},
    /* 12 */ {SDL_SCANCODE_EQUALS, PcKey::kEquals},
    /* 13 */ {SDL_SCANCODE_BACKSPACE, PcKey::kBackspace},
    /* 14 */ {SDL_SCANCODE_TAB, PcKey::kTab},
    /* 15 */ {SDL_SCANCODE_Q, PcKey::kQ},
    /* 16 */ {SDL_SCANCODE_W, PcKey::kW},
    /* 17 */ {SDL_SCANCODE_E, PcKey::kE},
    /* 18 */ {SDL_SCANCODE_R, PcKey::kR},
    /* 19 */ {SDL_SCANCODE_T, PcKey::kT},
    /* 20 */ {SDL_SCANCODE_Y, PcKey::kY},
    /* 21 */ {SDL_SCANCODE_U, PcKey::kU},
    /* 22 */ {SDL_SCANCODE_I, PcKey::kI},
    /* 23 */ {SDL_SCANCODE_O, PcKey::kO},
    /* 24 */ {SDL_SCANCODE_P, PcKey::kP},
    /* 25 */ {SDL_SCANCODE_LEFTBRACKET, PcKey::kLeftBracket},
    /* 26 */ {SDL_SCANCODE_RIGHTBRACKET, PcKey::kRightBracket},
    /* 27 */ {SDL_SCANCODE_RETURN, PcKey::kEnter},
    /* 28 */ {SDL_SCANCODE_A, PcKey::kA},
    /* 29 */ {SDL_SCANCODE_S, PcKey::kS},
    /* 30 */ {SDL_SCANCODE_D, PcKey::kD},
    /* 31 */ {SDL_SCANCODE_F, PcKey::kF},
    /* 32 */ {SDL_SCANCODE_G, PcKey::kG},
    /* 33 */ {SDL_SCANCODE_H, PcKey::kH},
    /* 34 */ {SDL_SCANCODE_J, PcKey::kJ},
    /* 35 */ {SDL_SCANCODE_K, PcKey::kK},
    /* 36 */ {SDL_SCANCODE_L, PcKey::kL},
    /* 37 */ {SDL_SCANCODE_SEMICOLON, PcKey::kSemicolon},
    /* 38 */ {SDL_SCANCODE_APOSTROPHE, PcKey::kApostrophe},
    /* 39 */ {SDL_SCANCODE_GRAVE, PcKey::kBackquote},
    /* 40 */ {SDL_SCANCODE_BACKSLASH, PcKey::kBackslash},
    /* 41 */ {SDL_SCANCODE_NONUSHASH, PcKey::kBackslash},
    /* 42 */ {SDL_SCANCODE_Z, PcKey::kZ},
    /* 43 */ {SDL_SCANCODE_X, PcKey::kX},
    /* 44 */ {SDL_SCANCODE_C, PcKey::kC},
    /* 45 */ {SDL_SCANCODE_V, PcKey::kV},
    /* 46 */ {SDL_SCANCODE_B, PcKey::kB},
    /* 47 */ {SDL_SCANCODE_N, PcKey::kN},
    /* 48 */ {SDL_SCANCODE_M, PcKey::kM},
    /* 49 */ {SDL_SCANCODE_COMMA, PcKey::kComma},
    /* 50 */ {SDL_SCANCODE_PERIOD, PcKey::kPeriod},
    /* 51 */ {SDL_SCANCODE_SLASH, PcKey::kSlash},
    /* 52 */ {SDL_SCANCODE_KP_MULTIPLY, PcKey::kKeypadStar},
    /* 53 */ {SDL_SCANCODE_SPACE, PcKey::kSpace},
    /* 54 */ {SDL_SCANCODE_F1, PcKey::kF1},
    /* 55 */ {SDL_SCANCODE_F2, PcKey::kF2},
    /* 56 */ {SDL_SCANCODE_F3, PcKey::kF3},
    /* 57 */ {SDL_SCANCODE_F4, PcKey::kF4},
    /* 58 */ {SDL_SCANCODE_F5, PcKey::kF5},
    /* 59 */ {SDL_SCANCODE_F6, PcKey::kF6},
    /* 60 */ {SDL_SCANCODE_F7, PcKey::kF7},
    /* 61 */ {SDL_SCANCODE_F8, PcKey::kF8},
    /* 62 */ {SDL_SCANCODE_F9, PcKey::kF9},
    /* 63 */ {SDL_SCANCODE_F10, PcKey::kF10},
    /* 64 */ {SDL_SCANCODE_KP_7, PcKey::kKeypad7},
    /* 65 */ {SDL_SCANCODE_KP_8, PcKey::kKeypad8},
    /* 66 */ {SDL_SCANCODE_KP_9, PcKey::kKeypad9},
    /* 67 */ {SDL_SCANCODE_KP_MINUS, PcKey::kKeypadMinus},
    /* 68 */ {SDL_SCANCODE_KP_4, PcKey::kKeypad4},
    /* 69 */ {SDL_SCANCODE_KP_5, PcKey::kKeypad5},
    /* 70 */ {SDL_SCANCODE_KP_6, PcKey::kKeypad6},
    /* 71 */ {SDL_SCANCODE_KP_PLUS, PcKey::kKeypadPlus},
    /* 72 */ {SDL_SCANCODE_KP_1, PcKey::kKeypad1},
    /* 73 */ {SDL_SCANCODE_KP_2, PcKey::kKeypad2},
    /* 74 */ {SDL_SCANCODE_KP_3, PcKey::kKeypad3},
    /* 75 */ {SDL_SCANCODE_KP_0, PcKey::kKeypad0},
    /* 76 */ {SDL_SCANCODE_KP_PERIOD, PcKey::kKeypadPoint},
    /* 77 */ {SDL_SCANCODE_F11, PcKey::kF11},
    /* 78 */ {SDL_SCANCODE_F12, PcKey::kF12},
    /* 79 */ {SDL_SCANCODE_HOME, PcKey::kHome},
    /* 80 */ {SDL_SCANCODE_UP, PcKey::kUp},
    /* 81 */ {SDL_SCANCODE_PAGEUP, PcKey::kPageUp},
    /* 82 */ {SDL_SCANCODE_LEFT, PcKey::kLeft},
    /* 83 */ {SDL_SCANCODE_RIGHT, PcKey::kRight},
    /* 84 */ {SDL_SCANCODE_END, PcKey::kEnd},
    /* 85 */ {SDL_SCANCODE_DOWN, PcKey::kDown},
    /* 86 */ {SDL_SCANCODE_PAGEDOWN, PcKey::kPageDown},
    /* 87 */ {SDL_SCANCODE_INSERT, PcKey::kInsert},
    /* 88 */ {SDL_SCANCODE_DELETE, PcKey::kDelete},
    /* 89 */ {SDL_SCANCODE_KP_ENTER, PcKey::kKeypadEnter},
    /* 90 */ {SDL_SCANCODE_KP_DIVIDE, PcKey::kKeypadSlash},
});
// The table holds one row more than there are PC keys, so adding a PcKey means adding a row; a
// second row for any key other than backslash would also pass this check.
static_assert(kScancodeKeys.size() == static_cast<std::size_t>(PcKey::kCount) + 1,
              "every PC key once, the backslash key at both of its positions");

// Evaluated at compile time: each PcKey value below kCount must appear in at least one row.
// Together with the size check, this leaves room for exactly one duplicate.
constexpr bool EveryPcKeyHasAPosition() {
  for (std::size_t key = 0; key < static_cast<std::size_t>(PcKey::kCount); ++key) {
    bool found = false;
    for (const ScancodeKey& entry : kScancodeKeys)
      found |= static_cast<std::size_t>(entry.key) == key;
    if (!found) return false;
  }
  return true;
}
static_assert(EveryPcKeyHasAPosition());

// A keypad key and the decimal digit it adds to an Alt + keypad entry.
struct KeypadDigit {
  PcKey key;
  int digit;
};

// The keypad keys that Alt + keypad entry reads as digits, whatever Num Lock is.
constexpr auto kKeypadDigits = std::to_array<KeypadDigit>({
    /* 0 */ {PcKey::kKeypad0, 0},
    /* 1 */ {PcKey::kKeypad1, 1},
    /* 2 */ {PcKey::kKeypad2, 2},
    /* 3 */ {PcKey::kKeypad3, 3},
    /* 4 */ {PcKey::kKeypad4, 4},
    /* 5 */ {PcKey::kKeypad5, 5},
    /* 6 */ {PcKey::kKeypad6, 6},
    /* 7 */ {PcKey::kKeypad7, 7},
    /* 8 */ {PcKey::kKeypad8, 8},
    /* 9 */ {PcKey::kKeypad9, 9},
});
static_assert(kKeypadDigits.size() == 10);

// Alt + keypad entry reads the keypad digits in decimal.
constexpr int kDecimalBase = 10;
constexpr std::uint8_t kFirstPrintable = 0x20;
constexpr std::uint8_t kDelete = 0x7F;
constexpr std::uint8_t kCharacterMask = 0xFF;
// ReleaseAll clears only these bits; the lock bits 4..6 and the insert bit 7 stay.
constexpr std::uint8_t kHeldKeyFlags = 0x0F;  // bits 0..3: Shift, Shift, Ctrl, Alt
// SDL's modifier state has no insert bit, so UpdateShiftFlags copies this bit from the current
// BIOS status instead of rebuilding it.
constexpr std::uint8_t kInsertActive = 0x80;  // toggled by the BIOS itself, kept as it is
constexpr std::uint8_t kScrollLockActive = 0x10;
constexpr std::uint8_t kNumLockActive = 0x20;
constexpr std::uint8_t kCapsLockActive = 0x40;

// Linear search; every key outside the keypad digits, grey arrows included, gives nothing.
std::optional<int> KeypadDigitOf(PcKey key) {
  for (const KeypadDigit& entry : kKeypadDigits)
    if (entry.key == key) return entry.digit;
  return std::nullopt;
}

// The Alt keys have no PcKey, so KeyDown must not let them cancel an entry under way, and KeyUp
// finishes the entry on their release.
bool IsAltKey(SDL_Scancode scancode) {
  return scancode == SDL_SCANCODE_LALT || scancode == SDL_SCANCODE_RALT;
}

// The character a key code types, when it is one that text input would deliver.
std::uint8_t PrintableCharacterOf(std::optional<std::uint16_t> code) {
  // 0 stands for "no printable character" throughout.
  if (!code) return 0;
  const auto character = static_cast<std::uint8_t>(*code & kCharacterMask);
  // Control characters count as no text. Enter's code 0x1C0D has low byte 0x0D, below 0x20, so it
  // gives 0 and is queued at the press; Space's 0x3920 gives 0x20 and waits for its text.
  return (character >= kFirstPrintable && character != kDelete) ? character : 0;
}

// The code points of a UTF-8 text, decoded by SDL; malformed bytes are skipped.
std::vector<char32_t> DecodeUtf8(const char* utf8) {
  // UTF-32LE takes four bytes for each code point.
  constexpr int kBytesPerCodePoint = 4;
  std::vector<char32_t> codePoints;
  // The length includes the terminating NUL, so the output ends in a zero code point that stops
  // the loop below.
  char* decoded = SDL_iconv_string("UTF-32LE", "UTF-8", utf8, SDL_strlen(utf8) + 1);
  // A failed conversion yields no code points, so the text event queues nothing.
  if (decoded == nullptr) return codePoints;
  for (const auto* at = reinterpret_cast<const unsigned char*>(decoded);;
       at += kBytesPerCodePoint) {
    // Assembles one little-endian 32-bit code point from its four bytes.
    const char32_t c = char32_t{at[0]} | (char32_t{at[1]} << 8) | (char32_t{at[2]} << 16) |
                       (char32_t{at[3]} << 24);
    if (c == 0) break;
    codePoints.push_back(c);
  }
  // SDL_iconv_string allocates the result; it is released with SDL_free.
  SDL_free(decoded);
  return codePoints;
}

}  // namespace

// Returns the first matching row, so both backslash positions give kBackslash. Modifier keys, F13
// and the ISO non-US backslash key find no row and give nothing.
std::optional<pc::PcKey> PcKeyOf(SDL_Scancode scancode) {
  for (const ScancodeKey& entry : kScancodeKeys)
    if (entry.scancode == scancode) return entry.key;
  return std::nullopt;
}

// Left and right Shift keep separate bits, while KMOD_CTRL and KMOD_ALT cover both sides of their
// keys. For example, KMOD_LSHIFT | KMOD_NUM gives 0x02 | 0x20 = 0x22.
std::uint8_t ShiftFlagsOfModState(std::uint16_t modState) {
  std::uint8_t flags = 0;
  if (modState & KMOD_RSHIFT) flags |= pc::bda::kRightShift;
  if (modState & KMOD_LSHIFT) flags |= pc::bda::kLeftShift;
  if (modState & KMOD_CTRL) flags |= pc::bda::kCtrl;
  if (modState & KMOD_ALT) flags |= pc::bda::kAlt;
  if (modState & KMOD_SCROLL) flags |= kScrollLockActive;
  if (modState & KMOD_NUM) flags |= kNumLockActive;
  if (modState & KMOD_CAPS) flags |= kCapsLockActive;
  return flags;
}

// Either Shift key sets shift; the lock states pass through so that BiosKeyCode can apply Caps
// Lock and Num Lock.
pc::KeyModifiers ModifiersOfModState(std::uint16_t modState) {
  return {.shift = (modState & KMOD_SHIFT) != 0,
          .ctrl = (modState & KMOD_CTRL) != 0,
          .alt = (modState & KMOD_ALT) != 0,
          .capsLock = (modState & KMOD_CAPS) != 0,
          .numLock = (modState & KMOD_NUM) != 0};
}

// Casting at every step keeps the value modulo 256. Digits 3, 2, 1 give 3, then 32, then 321,
// which is stored as 65.
void AltKeypadEntry::AddDigit(int digit) {
  active_ = true;
  value_ = static_cast<std::uint8_t>(value_ * kDecimalBase + digit);  // the BIOS keeps a byte
}

// Leaves no trace of the digits, so a later Finish returns nothing until new digits arrive.
void AltKeypadEntry::Cancel() {
  active_ = false;
  value_ = 0;
}

// Returns nothing when no digit was typed and also when the value is 0, so 0 and 256 both store
// nothing. The entry is reset before returning in every case.
std::optional<std::uint8_t> AltKeypadEntry::Finish() {
  const bool entered = active_ && value_ != 0;
  const std::uint8_t value = value_;
  Cancel();
  if (!entered) return std::nullopt;
  return value;
}

// The returned flag comes straight from the handler that runs.
bool KeyboardTranslator::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
      return KeyDown(event.key);
    case SDL_KEYUP:
      return KeyUp(event.key);
    case SDL_TEXTINPUT:
      return Text(event.text.text);
    default:
      return false;
  }
}

// Any pending key is dropped, not queued, even an Alt combination still waiting for its text.
void KeyboardTranslator::ReleaseAll() {
  pending_.reset();
  altEntry_.Cancel();
  // Keeps only the low byte and clears the held-key bits, so Caps, Num and Scroll Lock and the
  // insert state survive.
  const auto flags = static_cast<std::uint8_t>(pc::BiosReadShiftStatus() & ~kHeldKeyFlags);
  pc::SetShiftFlags(flags);
}

bool KeyboardTranslator::KeyDown(const SDL_KeyboardEvent& key) {
  // A key still waiting for text is settled before this one: a pending Alt combination gets queued
  // ahead of the new key.
  bool delivered = ResolvePending();
  // The flags are updated before anything is queued, so the program reading this keystroke sees
  // the modifiers that went with it.
  UpdateShiftFlags(key.keysym.mod);
  const SDL_Scancode scancode = key.keysym.scancode;
  const pc::KeyModifiers modifiers = ModifiersOfModState(key.keysym.mod);
  // Checked before the table lookup because Pause has no PcKey; Pause without Ctrl falls through
  // and queues nothing.
  if (scancode == SDL_SCANCODE_PAUSE && modifiers.ctrl) {  // Ctrl+Pause is the Break key
    pc::RequestBreak();
    // Marked so that any text the layout sends for this key is taken as its echo and dropped.
    MarkQueued(scancode);
    return true;
  }
  const std::optional<PcKey> pcKey = PcKeyOf(scancode);
  // Keys without a PcKey, Shift or F13 for instance, cancel an Alt entry; only the Alt keys
  // themselves keep it.
  if (!pcKey) {
    if (!IsAltKey(scancode)) altEntry_.Cancel();
    return delivered;
  }
  // Keypad digits with Alt and without Ctrl join the entry whatever the Num Lock state. MarkQueued
  // makes the layout's digit text an echo, so it is not typed.
  if (modifiers.alt && !modifiers.ctrl) {
    if (const std::optional<int> digit = KeypadDigitOf(*pcKey)) {
      altEntry_.AddDigit(*digit);
      MarkQueued(scancode);
      return delivered;
    }
  }
  // Any other key ends the entry: Alt+6, Alt+F1, Alt+5 queue Alt+F1 and then character 5, never
  // 65.
  altEntry_.Cancel();
  // Ctrl+C requests a break in place of its Ctrl code; no keystroke is queued.
  if (modifiers.ctrl && *pcKey == PcKey::kC) {
    pc::RequestBreak();
    MarkQueued(scancode);
    return true;
  }
  // The code uses every modifier held, while usCharacter leaves out Ctrl and Alt and keeps Shift
  // and the locks. This way, Caps Lock a expects "A" as its text.
  const std::optional<std::uint16_t> code = pc::BiosKeyCode(*pcKey, modifiers);
  pc::KeyModifiers textModifiers = modifiers;
  textModifiers.ctrl = textModifiers.alt = false;
  const std::uint8_t usCharacter = PrintableCharacterOf(pc::BiosKeyCode(*pcKey, textModifiers));
  // Ctrl combinations and keys with no US text are queued now. A combination without a BIOS code,
  // such as Ctrl+1, queues nothing but is still marked, so its text echo is dropped too.
  if (modifiers.ctrl || usCharacter == 0) {
    MarkQueued(scancode);
    if (!code) return delivered;
    pc::QueueKeystroke(*code, std::nullopt);
    return true;
  }
  // Waits for the text event. altHeld lets ResolvePending queue the Alt code if no text ever
  // comes.
  pending_ = PendingKey{scancode, code, usCharacter, modifiers.alt, false};
  return delivered;
}

// Only the release of the pending key itself settles it; releasing Shift, for example, leaves the
// key waiting.
bool KeyboardTranslator::KeyUp(const SDL_KeyboardEvent& key) {
  bool delivered = false;
  if (pending_ && pending_->scancode == key.keysym.scancode) delivered = ResolvePending();
  UpdateShiftFlags(key.keysym.mod);
  // KMOD_ALT covers both Alt keys, so releasing one while the other is still held keeps the entry
  // going.
  if (IsAltKey(key.keysym.scancode) && !(key.keysym.mod & KMOD_ALT)) {
    if (const std::optional<std::uint8_t> character = altEntry_.Finish()) {
      // The character widens to a code whose high byte is 0.
      pc::QueueKeystroke(*character, std::nullopt);  // scan code 0: no key carries it
      delivered = true;
    }
  }
  return delivered;
}

// Each decoded code point first consumes any pending key. A marked key's echo swallows only the
// first code point; the rest of the text is typed normally.
bool KeyboardTranslator::Text(const char* utf8) {
  bool delivered = false;
  for (const char32_t codePoint : DecodeUtf8(utf8)) {
    // A character with no code page 437 equivalent gives nothing: it still consumes a pending key
    // but queues nothing.
    const std::optional<std::uint8_t> character = pc::UnicodeToCp437(codePoint);
    if (pending_) {
      const PendingKey key = *pending_;
      pending_.reset();
      if (key.queued) continue;
      // When the layout typed what the US key types, the key's own code goes into the queue, Alt
      // included: Alt+x with text "x" queues the Alt+X code, not a plain x.
      if (character && *character == key.usCharacter) {
        if (key.code) {
          pc::QueueKeystroke(*key.code, std::nullopt);
          delivered = true;
        }
        continue;
      }
    }
    // Text that differs from the key's US character, or that arrives with no key pending, is typed
    // by its character alone.
    if (character) delivered |= DeliverCharacter(*character);
  }
  return delivered;
}

// Always reports a keystroke delivered.
bool KeyboardTranslator::DeliverCharacter(std::uint8_t character) {
  pc::QueueKeystroke(pc::TypedCharacterCode(character), std::nullopt);
  return true;
}

// A key whose text never came: an Alt combination is still a keystroke; a plain key typed
// nothing in the user's layout (a dead key) and queues nothing.
bool KeyboardTranslator::ResolvePending() {
  // Whatever the outcome, the pending key is gone afterwards, and false means nothing was queued.
  if (!pending_) return false;
  const PendingKey key = *pending_;
  pending_.reset();
  // A marked key, a plain key, such as a dead key, and an Alt key without a BIOS code all end here
  // without queuing anything.
  if (key.queued || !key.altHeld || !key.code) return false;
  pc::QueueKeystroke(*key.code, std::nullopt);
  return true;
}

// Overwrites any pending key, which is why KeyDown settles the old one first.
void KeyboardTranslator::MarkQueued(SDL_Scancode scancode) {
  pending_ = PendingKey{scancode, std::nullopt, 0, false, true};
}

// The whole byte is rebuilt from SDL's state on every key event; only the insert bit is taken from
// the current BIOS status.
void KeyboardTranslator::UpdateShiftFlags(std::uint16_t modState) {
  const auto kept = static_cast<std::uint8_t>(pc::BiosReadShiftStatus() & kInsertActive);
  pc::SetShiftFlags(static_cast<std::uint8_t>(kept | ShiftFlagsOfModState(modState)));
}

}  // namespace window
