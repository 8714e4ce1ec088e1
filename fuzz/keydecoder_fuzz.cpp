// The terminal front end's key decoding under arbitrary input. The bytes go down a pipe into a
// real ncurses screen of type xterm-256color in a UTF-8 locale and are read by the front end's
// keyboard as a terminal's bytes are, into the machine's keyboard. Every keystroke that comes
// out must be a key code the BIOS can give, with Shift flags it can give; there are never more
// keystrokes than bytes; every byte is taken (nothing stalls, nothing is left for later).
//
// The first byte chooses how the rest is read. Raw: the bytes as they are; when they hold no
// Esc and only ASCII, each byte must give exactly its own key, in order. Keys: each byte picks
// one of the xterm key sequences the front end knows, or a character (plain or as Alt+character,
// that is after an Esc), and the keystrokes must be exactly those keys, in order.
#include <curses.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "pc/bios_keyboard.h"
#include "pc/key_codes.h"
#include "pc/machine.h"
#include "term/key_input.h"
#include "term/terminal_keyboard.h"

namespace {

constexpr std::size_t kMaxBytes = 4096;  // well inside a pipe's buffer
constexpr char kEscape = 0x1B;
constexpr std::uint8_t kKeysMode = 0x01, kTrailingEscape = 0x02;
constexpr int kModifierCombinations = 32;  // Shift, Ctrl, Alt, Caps Lock, Num Lock

struct Decoded {
  std::vector<terminal::Keystroke> keys;
  bool breakSeen = false;
};

int pipeIn = -1, pipeOut = -1;
terminal::TerminalKeyboard* keyboard = nullptr;
std::set<std::uint16_t> validCodes;
std::set<std::uint8_t> validFlags;
std::vector<terminal::KeySequence> sequences;

pc::KeyModifiers ModifiersOf(int bits) {
  return {.shift = (bits & 1) != 0,
          .ctrl = (bits & 2) != 0,
          .alt = (bits & 4) != 0,
          .capsLock = (bits & 8) != 0,
          .numLock = (bits & 16) != 0};
}

// Every code the BIOS gives for a key with any modifiers, and every typed character's code.
void CollectValidCodes() {
  for (int k = 0; k < static_cast<int>(pc::PcKey::kCount); ++k) {
    for (int bits = 0; bits < kModifierCombinations; ++bits) {
      const pc::KeyModifiers modifiers = ModifiersOf(bits);
      if (const auto code = pc::BiosKeyCode(static_cast<pc::PcKey>(k), modifiers)) {
        validCodes.insert(*code);
      }
      validFlags.insert(pc::ShiftFlagsOf(modifiers));
    }
  }
  for (int c = 0; c <= 0xFF; ++c)
    validCodes.insert(pc::TypedCharacterCode(static_cast<std::uint8_t>(c)));
}

void StartTerminal() {
  if (!std::setlocale(LC_ALL, "C.UTF-8")) std::setlocale(LC_ALL, "");
  int fds[2];
  if (pipe(fds) != 0) fuzz::Fail("no pipe");
  pipeOut = fds[0];
  pipeIn = fds[1];
  fcntl(pipeIn, F_SETFL, O_NONBLOCK);
  FILE* input = fdopen(pipeOut, "r");
  FILE* output = std::fopen("/dev/null", "w");
  if (!input || !output) fuzz::Fail("cannot open the terminal's streams");
  SCREEN* screen = newterm("xterm-256color", output, input);
  if (!screen) fuzz::Fail("no terminal description for xterm-256color");
  set_term(screen);
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  // Every byte is in the pipe before the first read, so no wait is needed to tell a lone Esc
  // from the start of a sequence.
  set_escdelay(0);
  static terminal::TerminalKeyboard theKeyboard;
  keyboard = &theKeyboard;
}

std::size_t BytesInPipe() {
  int waiting = 0;
  ioctl(pipeOut, FIONREAD, &waiting);
  return static_cast<std::size_t>(waiting);
}

Decoded Decode(const std::string& bytes) {
  pc::ResetMachine();
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(pipeIn, bytes.data() + written, bytes.size() - written);
    if (n <= 0) fuzz::Fail("cannot fill the pipe");
    written += static_cast<std::size_t>(n);
  }
  // A read may stop early and leave bytes for the next, which the front end makes at its next
  // wake-up; so each byte may cost one more read, but after that many everything must have
  // come out and been taken.
  for (std::size_t reads = 0; reads < bytes.size() + 2; ++reads) keyboard->ReadAvailable();
  if (BytesInPipe() != 0) fuzz::Fail("reading stalls with %zu bytes left", BytesInPipe());
  Decoded decoded;
  decoded.breakSeen = pc::TheMachine().breakPending;
  pc::TheMachine().breakPending = false;
  while (pc::PendingKeystrokes() > 0) {
    const std::uint16_t code = pc::BiosReadKeystroke();
    const auto flags = static_cast<std::uint8_t>(pc::BiosReadShiftStatus() & 0x0F);
    decoded.keys.push_back({code, flags});
  }
  return decoded;
}

std::string Describe(const std::vector<terminal::Keystroke>& keys) {
  std::string text;
  for (const terminal::Keystroke& key : keys) {
    char item[16];
    std::snprintf(item, sizeof item, " %04X/%X", key.code, key.shiftFlags);
    text += item;
  }
  return text;
}

void CheckValid(const std::string& bytes, const Decoded& decoded) {
  if (decoded.keys.size() > bytes.size()) {
    fuzz::Fail("%zu keys from %zu bytes", decoded.keys.size(), bytes.size());
  }
  for (const terminal::Keystroke& key : decoded.keys) {
    if (!validCodes.contains(key.code) || !validFlags.contains(key.shiftFlags)) {
      fuzz::Fail("invalid keystroke %04X flags %X from \"%s\"", key.code, key.shiftFlags,
                 fuzz::Printable(bytes).c_str());
    }
  }
}

void CheckExact(const std::string& bytes, const Decoded& decoded, const Decoded& expected) {
  if (decoded.keys != expected.keys || decoded.breakSeen != expected.breakSeen) {
    fuzz::Fail("\"%s\" gave%s%s, expected%s%s", fuzz::Printable(bytes).c_str(),
               Describe(decoded.keys).c_str(), decoded.breakSeen ? " and a break" : "",
               Describe(expected.keys).c_str(), expected.breakSeen ? " and a break" : "");
  }
}

void Expect(Decoded& expected, const terminal::KeyInput& input) {
  if (input.kind == terminal::InputKind::kKeystroke) expected.keys.push_back(input.keystroke);
  if (input.kind == terminal::InputKind::kBreak) expected.breakSeen = true;
}

// The UTF-8 bytes of a character.
std::string Utf8(char32_t c) {
  std::string bytes;
  if (c < 0x80) {
    bytes.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    bytes.push_back(static_cast<char>(0xC0 | c >> 6));
    bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    bytes.push_back(static_cast<char>(0xE0 | c >> 12));
    bytes.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  return bytes;
}

// The characters of bytes that are valid in the locale's encoding, decoded all at once; nothing
// for bytes that are not.
std::optional<std::u32string> WholeCharacters(const std::string& bytes) {
  std::u32string characters;
  std::mbstate_t state{};
  const char* next = bytes.data();
  const char* const end = next + bytes.size();
  while (next < end) {
    wchar_t wide = 0;
    const std::size_t used =
        std::mbrtowc(&wide, next, static_cast<std::size_t>(end - next), &state);
    if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) return {};
    characters.push_back(static_cast<char32_t>(wide));
    next += used == 0 ? 1 : used;
  }
  return characters;
}

void RunRaw(fuzz::ByteReader& input, bool trailingEscape) {
  std::string bytes = input.Bytes(kMaxBytes);
  if (trailingEscape) bytes.push_back(kEscape);
  const Decoded decoded = Decode(bytes);
  CheckValid(bytes, decoded);
  // Without an Esc, valid text gives exactly its characters' keys, in order. (Bytes that are
  // not text are dropped one by one, which only the checks above cover.)
  if (bytes.find(kEscape) != std::string::npos) return;
  const auto characters = WholeCharacters(bytes);
  if (!characters) return;
  Decoded expected;
  for (const char32_t c : *characters) Expect(expected, terminal::InputOfCharacter(c));
  CheckExact(bytes, decoded, expected);
}

// A character for a key token: not Esc, and after an Esc not one that starts a sequence;
// beyond ASCII only from the Basic Multilingual Plane, surrogates left out.
char32_t TokenCharacter(fuzz::ByteReader& input, bool alt) {
  char32_t c = input.Byte();
  if (c >= 0x80) c = static_cast<char32_t>((c - 0x80) << 8 | input.Byte()) + 0x80;
  if (c >= 0xD800 && c <= 0xDFFF) c = U'?';
  if (c == static_cast<char32_t>(kEscape) || (alt && terminal::SequenceTail::Starts(c))) c = U' ';
  return c;
}

void RunKeys(fuzz::ByteReader& input, bool trailingEscape) {
  std::string bytes;
  Decoded expected;
  while (!input.Empty() && bytes.size() < kMaxBytes) {
    const std::uint8_t choice = input.Byte();
    if (choice < sequences.size()) {
      const terminal::KeySequence& key = sequences[choice];
      bytes += key.sequence;
      Expect(expected, terminal::InputOfKeyPress(key.press));
      continue;
    }
    const bool alt = (choice & 1) != 0;
    const char32_t c = TokenCharacter(input, alt);
    if (alt) bytes.push_back(kEscape);
    bytes += Utf8(c);
    Expect(expected, terminal::InputOfCharacter(c, alt));
  }
  if (trailingEscape) {
    bytes.push_back(kEscape);
    Expect(expected, terminal::InputOfCharacter(static_cast<char32_t>(kEscape)));
  }
  const Decoded decoded = Decode(bytes);
  CheckValid(bytes, decoded);
  CheckExact(bytes, decoded, expected);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CollectValidCodes();
  StartTerminal();
  sequences = terminal::XtermKeySequences();
  if (sequences.size() > 0xC0) fuzz::Fail("too many key sequences for one byte's choice");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ByteReader input(data, size);
  const std::uint8_t mode = input.Byte();
  const bool trailingEscape = (mode & kTrailingEscape) != 0;
  if (mode & kKeysMode) {
    RunKeys(input, trailingEscape);
  } else {
    RunRaw(input, trailingEscape);
  }
  return 0;
}
