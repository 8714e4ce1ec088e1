#include "term/terminal_keyboard.h"

#include <curses.h>
#include <poll.h>
#include <term.h>
#include <unistd.h>

#include <cwchar>
#include <string>
#include <string_view>

#include "pc/bios_keyboard.h"
#include "pc/key_codes.h"
#include "term/mouse_report.h"

namespace terminal {
namespace {

constexpr char32_t kEscape = 0x1B;
// Key codes for the sequences taught to ncurses: above every code ncurses gives out itself
// (KEY_MAX and the terminal's extended keys after it), below the 16-bit limit of its key
// table.
constexpr int kFirstOwnKeyCode = 0x4000;
constexpr short kPollErrors = POLLHUP | POLLERR | POLLNVAL;
constexpr int kLastByte = 0xFF;  // wgetch: a byte as it is, or a key code from KEY_MIN up
constexpr std::size_t kIncomplete = static_cast<std::size_t>(-2);  // mbrtowc's results
constexpr std::size_t kInvalid = static_cast<std::size_t>(-1);
// A mouse report in xterm's SGR form starts so; terminal descriptions name it kmous, or not.
constexpr const char* kMouseReportStart = "\x1b[<";
// The rest of a report comes with its start; should it not, it is waited for as long as the
// rest of a key's sequence, and a report longer than any real one is given up.
constexpr int kReportRestDelayMs = 25;
constexpr std::size_t kLongestReport = 32;

// Whether F1 is not Esc O P, as on the Linux console, whose keypad sends Esc O Q..S instead.
bool LinuxConsoleLayout() {
  const char* f1 = tigetstr("kf1");
  return f1 != nullptr && f1 != reinterpret_cast<char*>(-1) && std::string_view(f1) != "\x1bOP";
}

}  // namespace

struct TerminalKeyboard::Event {
  enum class Kind { kNone, kCharacter, kKeyCode } kind;
  std::uint32_t value;
};

TerminalKeyboard::TerminalKeyboard() {
  // All eight bits of every byte: wgetch strips the eighth unless told, which would turn the
  // bytes of UTF-8 characters into ASCII letters.
  meta(stdscr, TRUE);
}

// Teaching ncurses the sequences took a fifth of the time to the first screen, before which no
// key is read: it waits for the first read that may find something.
void TerminalKeyboard::DefineKeys() {
  if (keysDefined_) return;
  keysDefined_ = true;
  int code = kFirstOwnKeyCode;
  // The keypad's sequences replace what the terminal's description says of them: it names
  // some by their Num Lock off meaning (Esc O w as the keypad's upper left, Home), but the
  // application mode sends them for the digits.
  for (const KeySequence& key : KeypadSequences(LinuxConsoleLayout())) {
    define_key(key.sequence.c_str(), 0);
    if (define_key(key.sequence.c_str(), code) == OK) defined_.push_back({code++, key.press});
  }
  for (const KeySequence& key : XtermKeySequences()) {
    if (key_defined(key.sequence.c_str()) != 0) continue;  // known, or part of a longer one
    if (define_key(key.sequence.c_str(), code) == OK) defined_.push_back({code++, key.press});
  }
  const int known = key_defined(kMouseReportStart);
  if (known > 0) {
    mouseKeyCode_ = known;
  } else if (known == 0 && define_key(kMouseReportStart, code) == OK) {
    mouseKeyCode_ = code;
  }
}

// Until the keys are defined nothing has been read, so nothing is kept in ncurses' buffer
// either: whether the terminal has sent anything is the whole question.
TerminalKeyboard::Outcome TerminalKeyboard::ReadAvailable() {
  if (!keysDefined_) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, 0) <= 0) return {};
  }
  return ReadDefined();
}

TerminalKeyboard::Outcome TerminalKeyboard::ReadDefined() {
  DefineKeys();
  Outcome outcome;
  wtimeout(stdscr, 0);
  while (!outcome.held) {
    const Event event = Next();
    if (event.kind == Event::Kind::kNone) break;
    Take(event, outcome);
  }
  return outcome;
}

TerminalKeyboard::Outcome TerminalKeyboard::WaitAndRead(const sigset_t& waitMask) {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  const int ready = ppoll(&input, 1, nullptr, &waitMask);
  // Read through ncurses even when a signal ended the wait: a change of size comes as a key.
  Outcome outcome = ReadDefined();
  if (ready > 0 && (input.revents & kPollErrors)) outcome.closed = true;
  return outcome;
}

// ncurses decodes the key sequences; the characters are decoded here, byte by byte, with the C
// library's conversion for the locale. (ncurses' own wget_wch gives up at a byte the locale
// cannot decode and loses the bytes that arrived with it; here such a byte costs nothing but
// itself.)
TerminalKeyboard::Event TerminalKeyboard::Next() {
  for (;;) {
    const int result = wgetch(stdscr);
    if (result == ERR) return {Event::Kind::kNone, 0};
    if (result > kLastByte) return {Event::Kind::kKeyCode, static_cast<std::uint32_t>(result)};
    if (const auto character = DecodeByte(static_cast<unsigned char>(result)))
      return {Event::Kind::kCharacter, *character};
  }
}

// A character once its last byte has come; nothing while one is incomplete or for a byte that
// cannot be decoded. The byte that breaks off an incomplete character may begin the next one,
// so it is decoded again from the start.
std::optional<char32_t> TerminalKeyboard::DecodeByte(unsigned char byte) {
  const char c = static_cast<char>(byte);
  for (int attempt = 0; attempt < 2; ++attempt) {
    wchar_t wide = 0;
    const std::size_t used = std::mbrtowc(&wide, &c, 1, &decoding_);
    if (used == kIncomplete) return {};
    if (used != kInvalid) return static_cast<char32_t>(wide);
    decoding_ = {};  // undefined after an error: start afresh
  }
  return {};
}

void TerminalKeyboard::Take(const Event& event, Outcome& outcome) {
  if (event.kind == Event::Kind::kKeyCode) {
    if (static_cast<int>(event.value) == mouseKeyCode_) {
      TakeMouseReport(outcome);
    } else if (event.value == KEY_RESIZE) {
      outcome.resized = true;
    } else {
      Deliver(InputOfKeyCode(static_cast<int>(event.value), false), outcome);
    }
  } else if (event.value == kEscape) {
    TakeAfterEscape(outcome);
  } else {
    Deliver(InputOfCharacter(event.value), outcome);
  }
}

// ncurses has already waited the Esc delay: what follows at once was sent with the Esc, as
// terminals send Alt+key; an unrecognised sequence is dropped whole.
void TerminalKeyboard::TakeAfterEscape(Outcome& outcome) {
  const Event next = Next();
  if (next.kind == Event::Kind::kNone) {
    Deliver(InputOfCharacter(kEscape), outcome);
  } else if (next.kind == Event::Kind::kKeyCode && next.value == KEY_RESIZE) {
    Deliver(InputOfCharacter(kEscape), outcome);
    outcome.resized = true;
  } else if (next.kind == Event::Kind::kKeyCode) {
    Deliver(InputOfKeyCode(static_cast<int>(next.value), true), outcome);
  } else if (SequenceTail::Starts(next.value)) {
    DropSequence(next.value, outcome);
  } else {
    Deliver(InputOfCharacter(next.value, true), outcome);
  }
}

void TerminalKeyboard::DropSequence(char32_t introducer, Outcome& outcome) {
  SequenceTail tail(introducer);
  for (Event event = Next(); event.kind != Event::Kind::kNone; event = Next()) {
    if (event.kind == Event::Kind::kKeyCode) {
      Take(event, outcome);
      return;
    }
    if (tail.Take(event.value)) return;
  }
}

// The report's parameters and final character, read as characters after its start.
void TerminalKeyboard::TakeMouseReport(Outcome& outcome) {
  std::string parameters;
  wtimeout(stdscr, kReportRestDelayMs);
  Event event = Next();
  while (event.kind == Event::Kind::kCharacter && SgrMouseParameter(event.value) &&
         parameters.size() < kLongestReport) {
    parameters.push_back(static_cast<char>(event.value));
    event = Next();
  }
  wtimeout(stdscr, 0);
  if (event.kind == Event::Kind::kCharacter && SgrMouseFinal(event.value)) {
    const auto report = SgrMouseEvent(parameters, static_cast<char>(event.value));
    // Like keys, a click while the screen cannot be shown would act unseen.
    if (report && mouseReceiver_ && (!screenShown_ || screenShown_())) {
      outcome.held = !mouseReceiver_(*report);
      outcome.input = true;
    }
  } else if (event.kind != Event::Kind::kNone) {
    Take(event, outcome);  // not a report after all: what broke it off counts on its own
  }
}

bool TerminalKeyboard::IsEscape(const Keystroke& keystroke) {
  return keystroke.code >> 8 == pc::ScanCodeOf(pc::PcKey::kEscape);
}

KeyInput TerminalKeyboard::InputOfKeyCode(int code, bool alt) const {
  for (const DefinedKey& key : defined_)
    if (key.code == code) return InputOfKeyPress(key.press, alt);
  const char* name = keyname(code);
  if (!name) return {};
  const auto press = KeyPressOfKeyName(name);
  return press ? InputOfKeyPress(*press, alt) : KeyInput{};
}

void TerminalKeyboard::Deliver(const KeyInput& input, Outcome& outcome) {
  switch (input.kind) {
    case InputKind::kKeystroke:
      if (screenShown_ && !screenShown_() && !IsEscape(input.keystroke)) {
        beep();  // the user cannot see what the key would do
        break;
      }
      pc::QueueKeystroke(input.keystroke.code, input.keystroke.shiftFlags);
      outcome.input = true;
      break;
    case InputKind::kBreak:
      pc::RequestBreak();
      outcome.input = true;
      break;
    case InputKind::kIgnored:
      break;
  }
}

}  // namespace terminal
