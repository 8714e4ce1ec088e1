#include "term/terminal_front_end.h"

#include <pthread.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "editor/program.h"
#include "mouse/mouse_keys.h"
#include "pc/bios_keyboard.h"
#include "pc/display.h"
#include "pc/host.h"
#include "pc/last_output.h"
#include "pc/machine.h"
#include "pc/program_end.h"
#include "signals/signal_watch.h"
#include "term/curses_session.h"
#include "term/glyph_text.h"
#include "term/terminal_display.h"
#include "term/terminal_graphics.h"
#include "term/terminal_keyboard.h"

namespace terminal {
namespace {

// Holds the waking signals for its lifetime, so that one arriving after the last look at the
// flags stays pending until the wait lets it through.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    // The signals that end a wait for keys: those that end the program, a change of the
    // terminal's size, and the shell's request to stop.
    signals::SignalWatch::AddWatched(held);
    sigaddset(&held, SIGWINCH);
    sigaddset(&held, SIGTSTP);
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
  }
  ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
  const sigset_t& Previous() const { return previous_; }

 private:
  sigset_t previous_;
};

// A frame at 60 Hz.
constexpr std::chrono::milliseconds kGlanceShowsAfter{16};

class TerminalHost : public pc::Host {
 public:
  // beforeFirstDraw: called once, before anything is drawn or read from the terminal.
  TerminalHost(CursesSession& session, TerminalDisplay& display, TerminalKeyboard& keyboard,
               bool mouse, std::function<void()> beforeFirstDraw)
      : session_(session),
        display_(display),
        keyboard_(keyboard),
        beforeFirstDraw_(std::move(beforeFirstDraw)) {
    if (mouse)
      keyboard_.ReceiveMouse([this](const mouse::Event& event) { return TypeMouse(event); });
  }

  // Draws what changed, then hands over the keys that arrived: at a glance without waiting,
  // else sleeping until a key, a signal or a resize comes, however long. Nothing else can
  // change the screen meanwhile: the terminal blinks the cursor and blinking cells itself.
  // A signal caught ends the program here, where it waits, so that the normal way out
  // restores the terminal.
  void Idle(pc::IdleKind kind, std::chrono::milliseconds) override {
    if (beforeFirstDraw_) std::exchange(beforeFirstDraw_, nullptr)();
    const SignalsHeld held;
    EndOnSignal();
    SuspendOnRequest();
    waiting_ = kind == pc::IdleKind::kWait;
    ownKeysPending_ = 0;  // the program has taken every key typed before
    if (waiting_) TypeHeldMouse();
    if (waiting_) atLastWait_.Remember();
    RefreshUnlessJustShown();
    if (heldMouse_) return;  // what came after the report stays unread until it is typed
    TerminalKeyboard::Outcome outcome = keyboard_.ReadAvailable();
    Handle(outcome);
    if (!outcome.input && kind == pc::IdleKind::kWait) {
      EndOnSignal();
      Handle(keyboard_.WaitAndRead(held.Previous()));
    }
    EndOnSignal();
    SuspendOnRequest();
  }

  // What the program wrote since it last waited for a key.
  std::vector<std::vector<std::uint8_t>> LastOutput() const { return atLastWait_.OutputSince(); }

 private:
  // A wait always shows the screen; a glance only when what is shown is a frame old. The program
  // glances at the keyboard amid its output too (the editor empties it before its first screen
  // is whole), and the wait that follows comes at once: shown at the glance, the first screen
  // went out in two parts, the second redrawing much of the first.
  void RefreshUnlessJustShown() {
    const auto now = std::chrono::steady_clock::now();
    if (!waiting_ && now - lastShown_ < kGlanceShowsAfter) return;
    display_.Refresh();
    lastShown_ = now;
  }

  static void EndOnSignal() {
    if (const auto code = signals::SignalWatch::CaughtExitCode()) pc::EndProgram(*code);
  }

  // kill -TSTP (or Ctrl+Z where the terminal sends it): the terminal goes back to the shell as
  // at the end, and the whole screen comes back once the program goes on. Whatever else is put
  // on the terminal beside the text cells must be taken off here, before the session suspends,
  // as at the end; Invalidate redraws all of it afterwards.
  void SuspendOnRequest() {
    if (!CursesSession::StopRequested()) return;
    display_.RemovePictures();
    session_.Suspend();
    display_.Invalidate();
    display_.Refresh();
    EndOnSignal();  // a signal that came while the program was stopped
  }

  // The mouse's keys go into the keyboard in the place of the report among the keys. The
  // translation reads the screen as the program has left it after every key but its own, once
  // it waits for the next: a report that follows keys from the keyboard waits until the program
  // has taken them (F2 opens the comment prompt, say), and one that comes while the program
  // only glances at the keyboard, in the midst of its output, waits for its next wait.
  bool TypeMouse(const mouse::Event& event) {
    if (!waiting_ || pc::PendingKeystrokes() != ownKeysPending_) {
      heldMouse_ = event;
      return false;
    }
    const TerminalDisplay::Origin origin = display_.ScreenOrigin();
    const mouse::Event onScreen{event.action, event.column - origin.column, event.row - origin.row};
    translator_.TypeOnMachine(onScreen);
    ownKeysPending_ = pc::PendingKeystrokes();
    return true;
  }

  void TypeHeldMouse() {
    if (!heldMouse_) return;
    const mouse::Event event = *heldMouse_;
    heldMouse_.reset();
    TypeMouse(event);
  }

  void Handle(const TerminalKeyboard::Outcome& outcome) {
    if (outcome.closed) signals::SignalWatch::Raise(SIGHUP);
    if (outcome.resized) {
      display_.Invalidate();
      display_.Refresh();
    }
  }

  CursesSession& session_;
  TerminalDisplay& display_;
  TerminalKeyboard& keyboard_;
  std::function<void()> beforeFirstDraw_;
  mouse::Translator translator_;
  std::optional<mouse::Event> heldMouse_;  // a report behind keys the program has not taken
  std::size_t ownKeysPending_ = 0;         // keys pending when the mouse last typed
  bool waiting_ = false;                   // the program waits for a key, not only glances
  pc::ScreenAtLastWait atLastWait_;
  // The start counts as shown: the terminal's screen is blank, and stays so for a glance.
  std::chrono::steady_clock::time_point lastShown_ = std::chrono::steady_clock::now();
};

}  // namespace

bool TerminalAvailable(std::string& why) {
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) return true;
  why = "standard input and output must be a terminal";
  return false;
}

int RunInTerminal(const TerminalOptions& options, std::string& error) {
  if (!TerminalAvailable(error)) return -1;
  signals::SignalWatch signalWatch;
  CursesSession session;
  if (!session.Start(error)) return -1;
  const ColourDepth depth = CursesSession::TerminalColourDepth();
  // Asked now, answered while the program starts, read before its first screen is drawn.
  GraphicsQuestion graphicsQuestion(options.textPreview, depth);
  // Gone before the session stops, whichever way the run ends, taking its pictures with it.
  std::unique_ptr<TerminalGraphics> graphics;
  const bool unicode = CursesSession::UnicodeLocale();
  TerminalDisplay display(options.standardFont ? *options.standardFont : pc::StandardFont(),
                          unicode, depth);
  const auto takeAnswer = [&] {
    graphics = graphicsQuestion.Answer();
    display.DrawPicturesWith(graphics.get());
  };
  TerminalKeyboard keyboard;
  keyboard.PassOnlyEscapeUnless([&display] { return display.FitsTerminal(); });
  TerminalHost host(session, display, keyboard, options.mouse, takeAnswer);
  if (options.mouse) session.EnableMouse();
  int exitCode = 0;
  {
    pc::ScopedHost attached(host);
    exitCode = RunProgram();
  }
  // A program that never waited: its answers are still read, not left to reach the shell.
  graphicsQuestion.Answer();
  const auto lines = host.LastOutput();
  display.DrawPicturesWith(nullptr);
  graphics.reset();
  session.Stop();
  std::fputs(pc::LinesText(lines, unicode).c_str(), stdout);
  std::fflush(stdout);
  return exitCode;
}

}  // namespace terminal
