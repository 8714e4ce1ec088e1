#include "term/curses_session.h"

#include <curses.h>
#include <langinfo.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace terminal {
namespace {

// Long enough to tell Esc alone from the start of a key's sequence on any local terminal and
// over a network link, short enough not to be felt.
constexpr int kEscapeDelayMs = 25;

// DECSCUSR parameter 0: the terminal's own default cursor shape.
constexpr int kDefaultCursorShape = 0;

constexpr std::array<int, 3> kEndSignals{SIGHUP, SIGINT, SIGTERM};
constexpr std::array<int, 5> kFatalSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

volatile std::sig_atomic_t caughtSignal = 0;

// What a crash handler needs, prepared while ncurses runs: only async-signal-safe calls use it.
volatile std::sig_atomic_t cursesActive = 0;
std::array<char, 512> resetBytes{};
std::size_t resetLength = 0;
termios shellModes{};
std::array<struct sigaction, kFatalSignals.size()> previousFatalActions{};
std::array<struct sigaction, kEndSignals.size()> previousEndActions{};

SCREEN* screen = nullptr;
bool cursorShapeSet = false;

void OnEndSignal(int signalNumber) {
  if (caughtSignal == 0) caughtSignal = signalNumber;
}

// Puts the terminal back and lets the signal take its default course (a core dump, say).
void OnFatalSignal(int signalNumber) {
  if (cursesActive) {
    [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, resetBytes.data(), resetLength);
    tcsetattr(STDIN_FILENO, TCSANOW, &shellModes);
  }
  std::signal(signalNumber, SIG_DFL);
  std::raise(signalNumber);
}

// A string capability of the terminal, or nothing when it has none.
const char* Capability(const char* name) {
  char* value = tigetstr(name);
  return value == nullptr || value == reinterpret_cast<char*>(-1) ? nullptr : value;
}

void AppendResetBytes(const char* name) {
  const char* value = Capability(name);
  if (!value) return;
  const std::size_t length = std::strlen(value);
  if (resetLength + length > resetBytes.size()) return;
  std::memcpy(resetBytes.data() + resetLength, value, length);
  resetLength += length;
}

// Attributes off, cursor normal and of default shape, keypad transmit off, normal screen.
void PrepareResetBytes() {
  resetLength = 0;
  for (const char* name : {"sgr0", "cnorm", "Se", "rmkx", "rmcup"}) AppendResetBytes(name);
}

void InstallFatalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnFatalSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
    sigaction(kFatalSignals[i], &action, &previousFatalActions[i]);
}

void RemoveFatalHandlers() {
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i)
    sigaction(kFatalSignals[i], &previousFatalActions[i], nullptr);
}

void SetTerminalModes() {
  raw();  // Ctrl+C, Ctrl+Z, Ctrl+S arrive as keys, as on a PC keyboard
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  set_escdelay(kEscapeDelayMs);
  // Drawing must not stop half-way when keys wait: the program skips drawing an unchanged
  // screen, so a deferred rest would stay stale.
  typeahead(-1);
  if (has_colors()) {
    start_color();
    use_default_colors();
  }
}

}  // namespace

bool CursesSession::Start(std::string& error) {
  if (started_) return true;
  tcgetattr(STDIN_FILENO, &shellModes);
  screen = newterm(nullptr, stdout, stdin);
  if (!screen) {
    const char* type = std::getenv("TERM");
    error = std::string("cannot use the terminal type \"") + (type ? type : "") + "\"";
    return false;
  }
  set_term(screen);
  if (const auto missing = MissingCapability()) {
    const char* type = std::getenv("TERM");
    error = std::string("cannot use the terminal type \"") + (type ? type : "") + "\": it cannot " +
            *missing;
    endwin();
    delscreen(screen);
    screen = nullptr;
    return false;
  }
  SetTerminalModes();
  PrepareResetBytes();
  cursesActive = 1;
  InstallFatalHandlers();
  started_ = true;
  return true;
}

void CursesSession::Stop() {
  if (!started_) return;
  started_ = false;
  if (cursorShapeSet) {
    const char* reset = Capability("Se");
    const char* shape = Capability("Ss");
    if (reset)
      putp(reset);
    else if (shape)
      putp(tiparm(shape, kDefaultCursorShape));
    std::fflush(stdout);
    cursorShapeSet = false;
  }
  curs_set(1);
  endwin();
  cursesActive = 0;
  RemoveFatalHandlers();
  delscreen(screen);
  screen = nullptr;
}

std::optional<std::string> CursesSession::MissingCapability() {
  if (!Capability("cup")) return "place the cursor";
  return std::nullopt;
}

bool CursesSession::UnicodeLocale() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

bool CursesSession::SetCursorShape(int parameter) {
  const char* shape = Capability("Ss");
  if (!shape) return false;
  // putp writes through stdio, ncurses through its own buffer, which doupdate has flushed.
  putp(tiparm(shape, parameter));
  std::fflush(stdout);
  cursorShapeSet = true;
  return true;
}

SignalWatch::SignalWatch() {
  caughtSignal = 0;
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait for input returns at once
  for (std::size_t i = 0; i < kEndSignals.size(); ++i)
    sigaction(kEndSignals[i], &action, &previousEndActions[i]);
}

SignalWatch::~SignalWatch() {
  for (std::size_t i = 0; i < kEndSignals.size(); ++i)
    sigaction(kEndSignals[i], &previousEndActions[i], nullptr);
}

std::optional<int> SignalWatch::Caught() {
  if (caughtSignal == 0) return std::nullopt;
  return static_cast<int>(caughtSignal);
}

void SignalWatch::Raise(int signalNumber) { OnEndSignal(signalNumber); }

}  // namespace terminal
