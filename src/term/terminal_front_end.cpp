#include "term/terminal_front_end.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <optional>

#include "editor/program.h"
#include "pc/display.h"
#include "pc/host.h"
#include "pc/last_output.h"
#include "pc/machine.h"
#include "pc/program_end.h"
#include "term/curses_session.h"
#include "term/glyph_text.h"
#include "term/terminal_display.h"
#include "term/terminal_keyboard.h"

namespace terminal {
namespace {

// A process ended by a signal reports 128 plus the signal's number, as shells do.
constexpr int kSignalExitBase = 128;

class TerminalHost : public pc::Host {
 public:
  TerminalHost(TerminalDisplay& display, TerminalKeyboard& keyboard)
      : display_(display), keyboard_(keyboard) {}

  // Draws what changed, then hands over the keys that arrived: at a glance without waiting,
  // else waiting up to the timeout. A signal caught ends the program here, where it waits,
  // so that the normal way out restores the terminal.
  void Idle(pc::IdleKind kind, std::chrono::milliseconds timeout) override {
    EndOnSignal();
    if (kind == pc::IdleKind::kWait) RememberScreen();
    display_.Refresh();
    TerminalKeyboard::Outcome outcome = keyboard_.ReadAvailable();
    Handle(outcome);
    if (!outcome.input && kind == pc::IdleKind::kWait) Handle(keyboard_.WaitAndRead(timeout));
    EndOnSignal();
  }

  // The screen as it stood when the program last waited for a key. Only a wait counts: the
  // program also glances at the keyboard when it flushes it, in the midst of its output.
  const pc::DisplayScreen& ScreenAtLastWait() const { return remembered_; }

 private:
  static void EndOnSignal() {
    if (const auto signal = SignalWatch::Caught()) pc::EndProgram(kSignalExitBase + *signal);
  }

  void RememberScreen() {
    const std::uint64_t generation = pc::ReadDisplayGenerations().text;
    if (rememberedGeneration_ == generation) return;
    remembered_ = pc::ReadDisplayScreen();
    rememberedGeneration_ = generation;
  }

  void Handle(const TerminalKeyboard::Outcome& outcome) {
    if (outcome.closed) SignalWatch::Raise(SIGHUP);
    if (outcome.resized) {
      display_.Invalidate();
      display_.Refresh();
    }
  }

  TerminalDisplay& display_;
  TerminalKeyboard& keyboard_;
  pc::DisplayScreen remembered_ = pc::ReadDisplayScreen();
  std::optional<std::uint64_t> rememberedGeneration_ = pc::ReadDisplayGenerations().text;
};

void PrintLines(const std::vector<std::vector<std::uint8_t>>& lines, bool unicode) {
  for (const auto& line : lines) std::printf("%s\n", RowText(line, unicode).c_str());
  std::fflush(stdout);
}

}  // namespace

bool TerminalAvailable(std::string& why) {
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return true;
  why = "standard input and output must be a terminal";
  return false;
}

int RunInTerminal(const TerminalOptions& options, std::string& error) {
  if (!TerminalAvailable(error)) return -1;
  SignalWatch signals;
  CursesSession session;
  if (!session.Start(error)) return -1;
  const bool unicode = CursesSession::UnicodeLocale();
  TerminalDisplay display(options.standardFont ? *options.standardFont : pc::StandardFont(),
                          unicode);
  TerminalKeyboard keyboard;
  TerminalHost host(display, keyboard);
  int exitCode = 0;
  {
    pc::ScopedHost attached(host);
    exitCode = RunProgram();
  }
  const auto lines =
      pc::LastOutput(host.ScreenAtLastWait(), pc::ReadDisplayScreen(), pc::ReadDisplayCursor());
  session.Stop();
  PrintLines(lines, unicode);
  return exitCode;
}

}  // namespace terminal
