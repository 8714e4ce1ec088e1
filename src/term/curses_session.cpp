#include "term/curses_session.h"

#include <curses.h>
#include <pthread.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pc/shown_text.h"

namespace terminal {

const char* CursesSession::Capability(const char* name) {
  char* value = tigetstr(name);
  return value == nullptr || value == reinterpret_cast<char*>(-1) ? nullptr : value;
}
namespace {

// Long enough to tell Esc alone from the start of a key's sequence on any local terminal and
// over a network link, short enough not to be felt.
constexpr int kEscapeDelayMs = 25;

// DECSCUSR parameter 0: the terminal's own default cursor shape.
constexpr int kDefaultCursorShape = 0;

// xterm's mouse modes: 1002 reports presses, releases, the wheel and motion with a button held;
// 1006 sends them as "CSI < button ; column ; row M" (release: "m"), without coordinate limits.
constexpr std::string_view kMouseOn = "\x1b[?1002h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1002l";

// The signals whose default action dumps core and that the signal watch leaves alone.
constexpr std::array kFatalSignals{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// What a crash handler needs, prepared while ncurses runs: only async-signal-safe calls use it.
volatile std::sig_atomic_t cursesActive = 0;
std::array<char, 512> resetBytes{};
std::size_t resetLength = 0;
termios shellModes{};
std::array<struct sigaction, kFatalSignals.size()> previousFatalActions{};

SCREEN* screen = nullptr;
bool cursorShapeSet = false;
bool mouseEnabled = false;

// SIGTSTP: set by the handler, taken by the front end where it waits.
volatile std::sig_atomic_t stopRequested = 0;
struct sigaction previousStopAction {};
bool stopHandled = false;

void OnStopSignal(int) { stopRequested = 1; }

// Replaces ncurses' own handler, which would stop the program with the mouse reports and the
// cursor's shape still on. A shell that started the program with the signal ignored (no job
// control) keeps it ignored.
void HandleStopSignal() {
  struct sigaction current {};
  sigaction(SIGTSTP, nullptr, &current);
  if (current.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait for keys returns at once
  stopHandled = sigaction(SIGTSTP, &action, &previousStopAction) == 0;
}

void RestoreStopSignal() {
  if (stopHandled) sigaction(SIGTSTP, &previousStopAction, nullptr);
  stopHandled = false;
  stopRequested = 0;
}

// Stops the process by the signal's default action, as if the handler were not there, and
// returns once it goes on. A process whose group has no shell to come back to is not stopped
// (the system discards the signal): it goes on at once.
void StopNow() {
  struct sigaction defaultAction {
  }, handler{};
  defaultAction.sa_handler = SIG_DFL;
  sigemptyset(&defaultAction.sa_mask);
  sigaction(SIGTSTP, &defaultAction, &handler);
  sigset_t stop, previous;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  pthread_sigmask(SIG_UNBLOCK, &stop, &previous);
  std::raise(SIGTSTP);
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  sigaction(SIGTSTP, &handler, nullptr);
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

void AppendResetText(std::string_view value) {
  const std::size_t length = value.size();
  if (resetLength + length > resetBytes.size()) return;
  std::memcpy(resetBytes.data() + resetLength, value.data(), length);
  resetLength += length;
}

// Mouse reports off, attributes off, cursor normal and of default shape, keypad transmit off,
// normal screen.
void PrepareResetBytes() {
  resetLength = 0;
  if (mouseEnabled) AppendResetText(kMouseOff);
  for (const char* name : {"sgr0", "cnorm", "Se", "rmkx", "rmcup"})
    if (const char* value = CursesSession::Capability(name)) AppendResetText(value);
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
  HandleStopSignal();
  started_ = true;
  return true;
}

// Everything the session turned on goes off: the mouse reports and the cursor's shape here,
// then ncurses leaves keypad mode and the alternate screen, shows the cursor and puts the
// terminal's modes back (endwin).
void LeaveTerminal() {
  if (mouseEnabled) CursesSession::Send(kMouseOff);
  if (cursorShapeSet) {
    const char* reset = CursesSession::Capability("Se");
    const char* shape = CursesSession::Capability("Ss");
    if (reset)
      putp(reset);
    else if (shape)
      putp(tiparm(shape, kDefaultCursorShape));
    std::fflush(stdout);
    cursorShapeSet = false;
  }
  curs_set(1);
  endwin();
}

void CursesSession::Stop() {
  if (!started_) return;
  started_ = false;
  RestoreStopSignal();
  LeaveTerminal();
  if (mouseEnabled) {
    mouseEnabled = false;
    PrepareResetBytes();
  }
  cursesActive = 0;
  RemoveFatalHandlers();
  delscreen(screen);
  screen = nullptr;
}

bool CursesSession::StopRequested() { return stopRequested != 0; }

// The cursor's shape comes back with the caller's redraw, which sets it again.
void CursesSession::Suspend() {
  stopRequested = 0;
  if (!started_) return;
  LeaveTerminal();
  cursesActive = 0;  // a crash while stopped has nothing to restore
  StopNow();
  cursesActive = 1;
  doupdate();  // after endwin: raw mode, the alternate screen and the keypad mode again
  keypad(stdscr, TRUE);
  if (mouseEnabled) Send(kMouseOn);
}

std::optional<std::string> CursesSession::MissingCapability() {
  if (!Capability("cup")) return "place the cursor";
  return std::nullopt;
}

// Set up only before ncurses draws in colour itself, which a display that sends its own
// cells never does but for its notices: 0.08 million instructions before the first screen.
void CursesSession::UseColours() {
  static bool done = false;
  if (done || !has_colors()) return;
  done = true;
  start_color();
  use_default_colors();
}

ColourDepth CursesSession::TerminalColourDepth() {
  const auto flag = [](const char* name) { return tigetflag(name) > 0; };
  // The description's count (colors#), which start_color would copy to COLORS.
  return ColourDepthOf({.hasColours = has_colors() == TRUE,
                        .colourCount = std::max(tigetnum("colors"), 0),
                        .directFlag = flag("RGB") || flag("Tc"),
                        .colorTerm = std::getenv("COLORTERM"),
                        .noColor = std::getenv("NO_COLOR")});
}

void CursesSession::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // the terminal is gone: nothing to draw on
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

void CursesSession::EnableMouse() {
  if (!started_ || mouseEnabled) return;
  Send(kMouseOn);
  mouseEnabled = true;
  PrepareResetBytes();
}

bool CursesSession::UnicodeLocale() { return pc::UnicodeLocale(); }

bool CursesSession::SetCursorShape(int parameter) {
  const char* shape = Capability("Ss");
  if (!shape) return false;
  // putp writes through stdio, ncurses through its own buffer, which doupdate has flushed.
  putp(tiparm(shape, parameter));
  std::fflush(stdout);
  cursorShapeSet = true;
  return true;
}

}  // namespace terminal
