// Which front end shows the machine: the one asked for on the command line, else the window
// when a graphical display is there and a window opens on it, else the terminal.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/command_line.h"

namespace app {

// What a front end's run returns when it could not start, with its error set.
inline constexpr int kNotStarted = -1;

struct FrontEnd {
  // Whether it can be tried here at all; when not, why tells the reason.
  std::function<bool(std::string& why)> available;
  // Runs the program to its end and returns its exit code, or kNotStarted with error set.
  std::function<int(std::string& error)> run;
};

struct FrontEnds {
  std::optional<FrontEnd> window;  // nothing: this program was built without one
  FrontEnd terminal;
  // Powers the machine on afresh after a front end that failed to start left it used.
  std::function<void()> resetMachine;
};

// The exit code of the run, or, when no front end could show the machine, nothing and an error
// that says why.
struct FrontEndOutcome {
  std::optional<int> exitCode;
  std::string error;
};

FrontEndOutcome RunOnChosenFrontEnd(FrontEndChoice choice, const FrontEnds& frontEnds);

}  // namespace app
