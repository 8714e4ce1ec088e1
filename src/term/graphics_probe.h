// Which graphics the terminal draws, from its own answers: the kitty graphics query, the cell
// size report, the sixel display mode, where needed the named colours, and Device Attributes
// are sent together at start, and the answers are read until the Device Attributes answer,
// which every terminal gives and gives last, or until a deadline for one that answers nothing.
// Never from TERM alone.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "term/glyph_images.h"
#include "term/terminal_replies.h"

namespace terminal {

// The longest a terminal that answers nothing delays the first screen.
inline constexpr std::chrono::milliseconds kProbeDeadline{150};

// The questions, in the order sent; Device Attributes last. palette: also the RGB of the 16
// named colours (OSC 4), for text drawn in them, so the pictures match it.
std::string ProbeQuestions(bool palette);

struct GraphicsSetup {
  GraphicsProtocol protocol = GraphicsProtocol::kText;
  std::optional<CellPixels> reportedCell;  // from CSI 16 t, for when TIOCGWINSZ has no pixels
  bool sixelDisplayModeSet = false;        // DECSDM is set: images would not be at the cursor
  TerminalPalette palette;                 // the named colours the terminal told
};

// Kitty's protocol where the query succeeded (it places images without moving the cursor and
// keeps them over the text), else sixel where Device Attributes list it.
GraphicsSetup ChooseGraphics(const TerminalReplies& replies);

// What the environment says before any question is asked.
struct ProbeEnvironment {
  const char* tmux = nullptr;    // $TMUX
  const char* sty = nullptr;     // $STY (GNU screen)
  const char* term = nullptr;    // $TERM
  bool alternateScreen = false;  // terminfo smcup: the full-screen view goes away at the end
};
// Whether to ask at all. Not inside tmux or screen, which pass no graphics by default (and take
// an unknown command for a title); not on the Linux console, which shows an APC as text; not
// without an alternate screen, which takes the pictures away however the program ends.
bool ProbeWanted(const ProbeEnvironment& environment);

// Asks the terminal on standard output and reads the answers from standard input, which must
// be in raw mode without echo (ncurses started). Answers that come after the deadline are
// dropped by the keyboard as unknown sequences.
GraphicsSetup ProbeTerminal(bool palette, std::chrono::milliseconds deadline = kProbeDeadline);

// The same in two steps, so that the program can start while the terminal answers: the
// questions sent, giving the time by which the answers are due; then the answers read until
// Device Attributes or that time. Nothing else may read standard input in between.
std::chrono::steady_clock::time_point AskTerminal(
    bool palette, std::chrono::milliseconds deadline = kProbeDeadline);
GraphicsSetup ReadTerminalAnswers(std::chrono::steady_clock::time_point due);

}  // namespace terminal
