/*
 * Runs the machine on the front end the command line asks for. A forced terminal goes straight to
 * RunTerminal. Otherwise the window is tried first; when auto mode sees the window fail to start,
 * the machine is reset and the terminal runs instead. If the terminal is also unavailable, its
 * message carries the window's error.
 */
#include "app/front_end_choice.h"

namespace app {
namespace {

FrontEndOutcome RunTerminal(const FrontEnds& frontEnds, const std::string& windowError) {
  std::string why;
  if (!frontEnds.terminal.available(why)) {
    if (!windowError.empty()) why += ", and no window can be opened: " + windowError;
    return {std::nullopt, why};
  }
  std::string error;
  const int exitCode = frontEnds.terminal.run(error);
  // A terminal that fails to start ends the choice, since nothing is left to fall back to.
  if (exitCode == kNotStarted) return {std::nullopt, error};
  return {exitCode, {}};
}

}  // namespace

FrontEndOutcome RunOnChosenFrontEnd(FrontEndChoice choice, const FrontEnds& frontEnds) {
  if (choice == FrontEndChoice::kTerminal) return RunTerminal(frontEnds, {});
  const bool windowRequired = choice == FrontEndChoice::kWindow;
  if (!frontEnds.window) {
    if (windowRequired)
      return {std::nullopt,
              "the window front end is not built into this program (SDL2 was not found)"};
    return RunTerminal(frontEnds, {});
  }
  std::string error;
  // A required window skips the display check, so its own start error is reported. In auto mode an
  // unavailable display leaves its reason in error, which RunTerminal appends if there is no
  // terminal either.
  if (windowRequired || frontEnds.window->available(error)) {
    const int exitCode = frontEnds.window->run(error);
    if (exitCode != kNotStarted) return {exitCode, {}};
    if (windowRequired) return {std::nullopt, "cannot open a window: " + error};
    // The failed window start may have left the machine used, so it is powered on afresh before
    // the terminal shows it.
    frontEnds.resetMachine();
  }
  return RunTerminal(frontEnds, error);
}

}  // namespace app
