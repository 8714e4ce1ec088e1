// ncurses on the user's terminal for the length of a run. Every way out restores the terminal:
// the normal end and a break through Stop(), a signal that ends the program through the
// program's own end (signals/signal_watch.h), and a crash through a handler that writes the
// terminal's reset strings prepared beforehand.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "term/cell_style.h"

namespace terminal {

class CursesSession {
 public:
  CursesSession() = default;
  CursesSession(const CursesSession&) = delete;
  CursesSession& operator=(const CursesSession&) = delete;
  ~CursesSession() { Stop(); }

  // Starts ncurses on standard input and output: raw keys (Ctrl+C arrives as a key), no echo,
  // keypad decoding, a short Esc delay. False, with error set, when the terminal type cannot
  // be used.
  bool Start(std::string& error);
  // Back to the terminal as it was: normal screen, cursor visible and of its usual shape,
  // modes reset. Safe to call more than once.
  void Stop();

  // Whether the shell asked the program to stop (SIGTSTP: kill -TSTP, or Ctrl+Z where the
  // terminal sends it) since the last Suspend(). The signal only sets this flag and interrupts
  // a wait; the front end then suspends where it waits for keys.
  static bool StopRequested();
  // Stops the program for the shell: everything Start and EnableMouse turned on (mouse
  // reports, the cursor's shape, keypad mode, the alternate screen, raw mode) is turned off
  // first, as at the end; the process then stops until the shell lets it go on (SIGCONT),
  // when the modes come back on. The caller redraws the whole screen afterwards.
  void Suspend();

  // What the terminal whose description ncurses has loaded lacks to show a full screen, worded
  // to follow "it cannot"; nothing when it can: it needs to place the cursor anywhere (a
  // "dumb" terminal only writes on, line after line).
  static std::optional<std::string> MissingCapability();
  // A string capability of the terminal's description, or nothing when it has none.
  static const char* Capability(const char* name);
  // Whether the locale's character set is UTF-8, so the terminal can be sent any character.
  static bool UnicodeLocale();
  // What the terminal can show of colour, from its description, $COLORTERM and $NO_COLOR.
  static ColourDepth TerminalColourDepth();
  // Sets up ncurses' colours, the terminal's own as the default pair, when the terminal has
  // colours; once, before ncurses first draws.
  static void UseColours();
  // Writes bytes straight to the terminal; ncurses has sent all of its own output by then.
  static void Send(std::string_view bytes);
  // Asks the terminal to report the mouse (xterm: buttons and motion with a button held, in
  // the SGR form); Stop() and a crash switch the reports off again.
  void EnableMouse();

  // Sets the shape of the terminal's cursor (DECSCUSR parameter) when the terminal says how
  // (terminfo Ss); false when it cannot.
  static bool SetCursorShape(int parameter);

 private:
  bool started_ = false;
};

}  // namespace terminal
