#include "term/key_input.h"

#include <array>
#include <charconv>

#include "pc/cp437.h"

namespace terminal {
namespace {

using pc::PcKey;

constexpr char32_t kCtrlC = 0x03;
constexpr char32_t kEscape = 0x1B;
constexpr char32_t kFirstPrintable = 0x20;
constexpr char32_t kLastPrintable = 0x7E;
constexpr char32_t kDelete = 0x7F;
constexpr int kAsciiCount = 0x80;
constexpr std::uint8_t kCharacterMask = 0xFF;

constexpr pc::KeyModifiers kNone{};
constexpr pc::KeyModifiers kShift{.shift = true};
constexpr pc::KeyModifiers kCtrl{.ctrl = true};
constexpr pc::KeyModifiers kAlt{.alt = true};
constexpr pc::KeyModifiers kCtrlShift{.shift = true, .ctrl = true};
constexpr pc::KeyModifiers kAltShift{.shift = true, .alt = true};

struct ControlRow {
  PcKey key;
  pc::KeyModifiers modifiers;
};

// Row i: the key that types control character i on a PC keyboard. Backspace, Tab, Enter and
// Esc type theirs without Ctrl; Ctrl+J gives line feed, as the BIOS reports it.
constexpr auto kControls = std::to_array<ControlRow>({
    /* 00 */ {PcKey::kDigit2, kCtrl},    /* 01 */ {PcKey::kA, kCtrl},
    /* 02 */ {PcKey::kB, kCtrl},         /* 03 */ {PcKey::kC, kCtrl},
    /* 04 */ {PcKey::kD, kCtrl},         /* 05 */ {PcKey::kE, kCtrl},
    /* 06 */ {PcKey::kF, kCtrl},         /* 07 */ {PcKey::kG, kCtrl},
    /* 08 */ {PcKey::kBackspace, kNone}, /* 09 */ {PcKey::kTab, kNone},
    /* 0A */ {PcKey::kJ, kCtrl},         /* 0B */ {PcKey::kK, kCtrl},
    /* 0C */ {PcKey::kL, kCtrl},         /* 0D */ {PcKey::kEnter, kNone},
    /* 0E */ {PcKey::kN, kCtrl},         /* 0F */ {PcKey::kO, kCtrl},
    /* 10 */ {PcKey::kP, kCtrl},         /* 11 */ {PcKey::kQ, kCtrl},
    /* 12 */ {PcKey::kR, kCtrl},         /* 13 */ {PcKey::kS, kCtrl},
    /* 14 */ {PcKey::kT, kCtrl},         /* 15 */ {PcKey::kU, kCtrl},
    /* 16 */ {PcKey::kV, kCtrl},         /* 17 */ {PcKey::kW, kCtrl},
    /* 18 */ {PcKey::kX, kCtrl},         /* 19 */ {PcKey::kY, kCtrl},
    /* 1A */ {PcKey::kZ, kCtrl},         /* 1B */ {PcKey::kEscape, kNone},
    /* 1C */ {PcKey::kBackslash, kCtrl}, /* 1D */ {PcKey::kRightBracket, kCtrl},
    /* 1E */ {PcKey::kDigit6, kCtrl},    /* 1F */ {PcKey::kMinus, kCtrl},
});
static_assert(kControls.size() == 0x20);

// The printable characters, found among the keys of the main block by the characters the BIOS
// gives for them plain and with Shift.
std::array<std::optional<KeyPress>, kAsciiCount> BuildPrintableKeys() {
  std::array<std::optional<KeyPress>, kAsciiCount> keys{};
  for (int k = static_cast<int>(PcKey::kEscape); k <= static_cast<int>(PcKey::kSpace); ++k) {
    const auto key = static_cast<PcKey>(k);
    if (key == PcKey::kKeypadStar) continue;
    for (const pc::KeyModifiers& modifiers : {kNone, kShift}) {
      const auto code = pc::BiosKeyCode(key, modifiers);
      if (!code) continue;
      const char32_t character = *code & kCharacterMask;
      if (character >= kFirstPrintable && character <= kLastPrintable && !keys[character])
        keys[character] = KeyPress{key, modifiers};
    }
  }
  return keys;
}

struct NamedKey {
  std::string_view name;
  PcKey key;
  pc::KeyModifiers modifiers;
};

// Row i: a key ncurses reports by a fixed name.
constexpr auto kNamedKeys = std::to_array<NamedKey>({
    /*  0 */ {"KEY_UP", PcKey::kUp, kNone},
    /*  1 */ {"KEY_DOWN", PcKey::kDown, kNone},
    /*  2 */ {"KEY_LEFT", PcKey::kLeft, kNone},
    /*  3 */ {"KEY_RIGHT", PcKey::kRight, kNone},
    /*  4 */ {"KEY_HOME", PcKey::kHome, kNone},
    /*  5 */ {"KEY_END", PcKey::kEnd, kNone},
    /*  6 */ {"KEY_IC", PcKey::kInsert, kNone},
    /*  7 */ {"KEY_DC", PcKey::kDelete, kNone},
    /*  8 */ {"KEY_PPAGE", PcKey::kPageUp, kNone},
    /*  9 */ {"KEY_NPAGE", PcKey::kPageDown, kNone},
    /* 10 */ {"KEY_BACKSPACE", PcKey::kBackspace, kNone},
    /* 11 */ {"KEY_ENTER", PcKey::kKeypadEnter, kNone},
    /* 12 */ {"KEY_BTAB", PcKey::kTab, kShift},
    /* 13 */ {"KEY_SR", PcKey::kUp, kShift},
    /* 14 */ {"KEY_SF", PcKey::kDown, kShift},
    /* 15 */ {"KEY_SLEFT", PcKey::kLeft, kShift},
    /* 16 */ {"KEY_SRIGHT", PcKey::kRight, kShift},
    /* 17 */ {"KEY_SHOME", PcKey::kHome, kShift},
    /* 18 */ {"KEY_SEND", PcKey::kEnd, kShift},
    /* 19 */ {"KEY_SIC", PcKey::kInsert, kShift},
    /* 20 */ {"KEY_SDC", PcKey::kDelete, kShift},
    /* 21 */ {"KEY_SPREVIOUS", PcKey::kPageUp, kShift},
    /* 22 */ {"KEY_SNEXT", PcKey::kPageDown, kShift},
    // The keypad's corners and centre with Num Lock off, as terminfo names them.
    /* 23 */ {"KEY_A1", PcKey::kKeypad7, kNone},
    /* 24 */ {"KEY_A3", PcKey::kKeypad9, kNone},
    /* 25 */ {"KEY_B2", PcKey::kKeypad5, kNone},
    /* 26 */ {"KEY_C1", PcKey::kKeypad1, kNone},
    /* 27 */ {"KEY_C3", PcKey::kKeypad3, kNone},
});
static_assert(kNamedKeys.size() == 28);

struct ExtendedKey {
  std::string_view base;
  PcKey key;
};

// Row i: the base of terminfo's extended names for modified keys (kLFT5 is Ctrl+Left); the
// base alone stands for the key with Shift.
constexpr auto kExtendedKeys = std::to_array<ExtendedKey>({
    /* 0 */ {"kUP", PcKey::kUp},
    /* 1 */ {"kDN", PcKey::kDown},
    /* 2 */ {"kLFT", PcKey::kLeft},
    /* 3 */ {"kRIT", PcKey::kRight},
    /* 4 */ {"kHOM", PcKey::kHome},
    /* 5 */ {"kEND", PcKey::kEnd},
    /* 6 */ {"kIC", PcKey::kInsert},
    /* 7 */ {"kDC", PcKey::kDelete},
    /* 8 */ {"kPRV", PcKey::kPageUp},
    /* 9 */ {"kNXT", PcKey::kPageDown},
});
static_assert(kExtendedKeys.size() == 10);

constexpr int kFunctionKeysPerGroup = 12;
// Group i of xterm's function key numbers (F1..F12, F13..F24, ...): the modifiers it adds.
constexpr auto kFunctionKeyGroups = std::to_array<pc::KeyModifiers>({
    /* 0 F1..F12  */ kNone,
    /* 1 F13..F24 */ kShift,
    /* 2 F25..F36 */ kCtrl,
    /* 3 F37..F48 */ kCtrlShift,
    /* 4 F49..F60 */ kAlt,
    /* 5 F61..F72 */ kAltShift,
});
static_assert(kFunctionKeyGroups.size() == 6);

// Row i: the PC key of function key i + 1.
constexpr std::array<PcKey, kFunctionKeysPerGroup> kFunctionKeys{{
    PcKey::kF1,
    PcKey::kF2,
    PcKey::kF3,
    PcKey::kF4,
    PcKey::kF5,
    PcKey::kF6,
    PcKey::kF7,
    PcKey::kF8,
    PcKey::kF9,
    PcKey::kF10,
    PcKey::kF11,
    PcKey::kF12,
}};

// xterm's modifier numbers: one more than a bit set of Shift (1), Alt (2) and Ctrl (4).
constexpr int kXtermFirstModifier = 2;
constexpr int kXtermLastModifier = 8;
constexpr int kXtermShiftBit = 1, kXtermAltBit = 2, kXtermCtrlBit = 4;

std::optional<int> ParseNumber(std::string_view text) {
  int number = 0;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (status != std::errc{} || end != text.data() + text.size() || text.empty()) return {};
  return number;
}

std::optional<KeyPress> FunctionKeyOfNumber(int number) {
  if (number < 1) return {};
  const auto group = static_cast<std::size_t>((number - 1) / kFunctionKeysPerGroup);
  if (group >= kFunctionKeyGroups.size()) return {};
  return KeyPress{kFunctionKeys[(number - 1) % kFunctionKeysPerGroup], kFunctionKeyGroups[group]};
}

std::optional<KeyPress> ExtendedKeyOfName(std::string_view name) {
  const std::size_t digits = name.find_first_of("0123456789");
  const std::string_view base = name.substr(0, digits);
  for (const ExtendedKey& row : kExtendedKeys) {
    if (row.base != base) continue;
    if (digits == name.npos) return KeyPress{row.key, kShift};
    const auto number = ParseNumber(name.substr(digits));
    const auto modifiers = number ? XtermModifiers(*number) : std::nullopt;
    if (!modifiers) return {};
    return KeyPress{row.key, *modifiers};
  }
  return {};
}

struct SequenceKey {
  std::string_view plain;      // the sequence without modifiers
  std::string_view parameter;  // the first parameter once a modifier is added
  char final;                  // the final byte
  PcKey key;
};

constexpr std::string_view kCsi = "\x1b[";

// Row i: one key as xterm sends it. Modified, each becomes CSI parameter ";" modifier final.
constexpr auto kSequenceKeys = std::to_array<SequenceKey>({
    /*  0 */ {"\x1b[A", "1", 'A', PcKey::kUp},
    /*  1 */ {"\x1b[B", "1", 'B', PcKey::kDown},
    /*  2 */ {"\x1b[C", "1", 'C', PcKey::kRight},
    /*  3 */ {"\x1b[D", "1", 'D', PcKey::kLeft},
    /*  4 */ {"\x1b[H", "1", 'H', PcKey::kHome},
    /*  5 */ {"\x1b[F", "1", 'F', PcKey::kEnd},
    /*  6 */ {"\x1b[2~", "2", '~', PcKey::kInsert},
    /*  7 */ {"\x1b[3~", "3", '~', PcKey::kDelete},
    /*  8 */ {"\x1b[5~", "5", '~', PcKey::kPageUp},
    /*  9 */ {"\x1b[6~", "6", '~', PcKey::kPageDown},
    /* 10 */ {"\x1bOP", "1", 'P', PcKey::kF1},
    /* 11 */ {"\x1bOQ", "1", 'Q', PcKey::kF2},
    /* 12 */ {"\x1bOR", "1", 'R', PcKey::kF3},
    /* 13 */ {"\x1bOS", "1", 'S', PcKey::kF4},
    /* 14 */ {"\x1b[15~", "15", '~', PcKey::kF5},
    /* 15 */ {"\x1b[17~", "17", '~', PcKey::kF6},
    /* 16 */ {"\x1b[18~", "18", '~', PcKey::kF7},
    /* 17 */ {"\x1b[19~", "19", '~', PcKey::kF8},
    /* 18 */ {"\x1b[20~", "20", '~', PcKey::kF9},
    /* 19 */ {"\x1b[21~", "21", '~', PcKey::kF10},
    /* 20 */ {"\x1b[23~", "23", '~', PcKey::kF11},
    /* 21 */ {"\x1b[24~", "24", '~', PcKey::kF12},
});
static_assert(kSequenceKeys.size() == 22);

struct PlainSequence {
  std::string_view sequence;
  PcKey key;
};

// Row i: other unmodified forms in common use: cursor keys in application mode, Home and End
// of the VT220 and rxvt layouts, F1..F4 of the VT100-style CSI numbering.
constexpr auto kOtherPlainSequences = std::to_array<PlainSequence>({
    /*  0 */ {"\x1bOA", PcKey::kUp},
    /*  1 */ {"\x1bOB", PcKey::kDown},
    /*  2 */ {"\x1bOC", PcKey::kRight},
    /*  3 */ {"\x1bOD", PcKey::kLeft},
    /*  4 */ {"\x1bOH", PcKey::kHome},
    /*  5 */ {"\x1bOF", PcKey::kEnd},
    /*  6 */ {"\x1b[1~", PcKey::kHome},
    /*  7 */ {"\x1b[4~", PcKey::kEnd},
    /*  8 */ {"\x1b[7~", PcKey::kHome},
    /*  9 */ {"\x1b[8~", PcKey::kEnd},
    /* 10 */ {"\x1b[11~", PcKey::kF1},
    /* 11 */ {"\x1b[12~", PcKey::kF2},
    /* 12 */ {"\x1b[13~", PcKey::kF3},
    /* 13 */ {"\x1b[14~", PcKey::kF4},
});
static_assert(kOtherPlainSequences.size() == 14);

constexpr pc::KeyModifiers kNumLock{.numLock = true};

struct KeypadRow {
  char final;  // after Esc O
  PcKey key;
};

// Row i: a keypad key in application mode, Esc O and one letter, in every supported terminal.
constexpr auto kKeypadKeys = std::to_array<KeypadRow>({
    /*  0 */ {'p', PcKey::kKeypad0},
    /*  1 */ {'q', PcKey::kKeypad1},
    /*  2 */ {'r', PcKey::kKeypad2},
    /*  3 */ {'s', PcKey::kKeypad3},
    /*  4 */ {'t', PcKey::kKeypad4},
    /*  5 */ {'u', PcKey::kKeypad5},
    /*  6 */ {'v', PcKey::kKeypad6},
    /*  7 */ {'w', PcKey::kKeypad7},
    /*  8 */ {'x', PcKey::kKeypad8},
    /*  9 */ {'y', PcKey::kKeypad9},
    /* 10 */ {'n', PcKey::kKeypadPoint},
    /* 11 */ {'k', PcKey::kKeypadPlus},
    /* 12 */ {'l', PcKey::kKeypadPlus},
    /* 13 */ {'m', PcKey::kKeypadMinus},
    /* 14 */ {'j', PcKey::kKeypadStar},
    /* 15 */ {'o', PcKey::kKeypadSlash},
    /* 16 */ {'M', PcKey::kKeypadEnter},
    /* 17 */ {'X', PcKey::kEquals},
});
static_assert(kKeypadKeys.size() == 18);

// Row i: the Linux console's keypad keys where xterm has F1..F4.
constexpr auto kLinuxKeypadKeys = std::to_array<KeypadRow>({
    /* 0 */ {'Q', PcKey::kKeypadSlash},
    /* 1 */ {'R', PcKey::kKeypadStar},
    /* 2 */ {'S', PcKey::kKeypadMinus},
});
static_assert(kLinuxKeypadKeys.size() == 3);

KeyInput KeystrokeInput(PcKey key, const pc::KeyModifiers& modifiers) {
  const auto code = pc::BiosKeyCode(key, modifiers);
  if (!code) return {};
  return {InputKind::kKeystroke, {*code, pc::ShiftFlagsOf(modifiers)}};
}

}  // namespace

std::optional<pc::KeyModifiers> XtermModifiers(int number) {
  if (number < kXtermFirstModifier || number > kXtermLastModifier) return {};
  const int bits = number - 1;
  return pc::KeyModifiers{.shift = (bits & kXtermShiftBit) != 0,
                          .ctrl = (bits & kXtermCtrlBit) != 0,
                          .alt = (bits & kXtermAltBit) != 0};
}

std::optional<KeyPress> KeyPressOfCharacter(char32_t character) {
  static const auto kPrintableKeys = BuildPrintableKeys();
  if (character < kControls.size())
    return KeyPress{kControls[character].key, kControls[character].modifiers};
  if (character == kDelete) return KeyPress{PcKey::kBackspace, kNone};
  if (character < kAsciiCount) return kPrintableKeys[character];
  return {};
}

std::optional<KeyPress> KeyPressOfKeyName(std::string_view name) {
  constexpr std::string_view kFunctionPrefix = "KEY_F(";
  if (name.starts_with(kFunctionPrefix) && name.ends_with(")")) {
    const auto number =
        ParseNumber(name.substr(kFunctionPrefix.size(), name.size() - kFunctionPrefix.size() - 1));
    return number ? FunctionKeyOfNumber(*number) : std::nullopt;
  }
  for (const NamedKey& row : kNamedKeys)
    if (row.name == name) return KeyPress{row.key, row.modifiers};
  return ExtendedKeyOfName(name);
}

KeyInput InputOfCharacter(char32_t character, bool alt) {
  if (character == kCtrlC) return {InputKind::kBreak, {}};
  if (const auto press = KeyPressOfCharacter(character)) return InputOfKeyPress(*press, alt);
  if (character < kAsciiCount) return {};
  const auto code = pc::UnicodeToCp437(character);
  if (!code) return {};
  return {InputKind::kKeystroke, {pc::TypedCharacterCode(*code), 0}};
}

KeyInput InputOfKeyPress(const KeyPress& press, bool alt) {
  pc::KeyModifiers modifiers = press.modifiers;
  modifiers.alt = modifiers.alt || alt;
  return KeystrokeInput(press.key, modifiers);
}

std::vector<KeySequence> XtermKeySequences() {
  std::vector<KeySequence> sequences;
  for (const SequenceKey& row : kSequenceKeys) {
    sequences.push_back({std::string(row.plain), {row.key, kNone}});
    for (int number = kXtermFirstModifier; number <= kXtermLastModifier; ++number) {
      std::string sequence(kCsi);
      sequence += row.parameter;
      sequence += ';';
      sequence += std::to_string(number);
      sequence += row.final;
      sequences.push_back({std::move(sequence), {row.key, *XtermModifiers(number)}});
    }
  }
  for (const PlainSequence& row : kOtherPlainSequences)
    sequences.push_back({std::string(row.sequence), {row.key, kNone}});
  return sequences;
}

std::vector<KeySequence> KeypadSequences(bool linuxConsole) {
  std::vector<KeySequence> sequences;
  const auto add = [&sequences](const KeypadRow& row) {
    sequences.push_back({std::string("\x1bO") + row.final, {row.key, kNumLock}});
  };
  for (const KeypadRow& row : kKeypadKeys) add(row);
  if (linuxConsole)
    for (const KeypadRow& row : kLinuxKeypadKeys) add(row);
  return sequences;
}

bool SequenceTail::Starts(char32_t introducer) {
  return introducer == U'[' || introducer == U'O' || introducer == U'_' || introducer == U']';
}

// Anything but a parameter or intermediate byte (20h..3Fh) ends a sequence after "[", so a
// broken sequence swallows no more than one stray character. After "_" a first character other
// than "G" (after "]" other than a digit), a control character or an answer longer than any
// real one ends it as soon.
bool SequenceTail::Take(char32_t character) {
  constexpr char32_t kInnerFirst = 0x20, kInnerLast = 0x3F;
  constexpr char32_t kPrintableFirst = 0x20, kPrintableLast = 0x7E;
  constexpr std::size_t kLongestAnswer = 256;
  if (introducer_ == U'O') return true;
  if (introducer_ == U'[') return character < kInnerFirst || character > kInnerLast;
  if (escape_) return true;  // the backslash of the string terminator, or what broke it off
  if (character == kEscape) {
    escape_ = true;
    return false;
  }
  const bool first = taken_++ == 0;
  const bool expectedFirst =
      introducer_ == U'_' ? character == U'G' : character >= U'0' && character <= U'9';
  return (first && !expectedFirst) || character < kPrintableFirst || character > kPrintableLast ||
         taken_ > kLongestAnswer;
}

}  // namespace terminal
