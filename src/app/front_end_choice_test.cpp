/*
 * A table-driven check of RunOnChosenFrontEnd. Each Case sets up a window and a terminal through
 * StandIn, which counts its runs and answers with the availability or start error it was given.
 * The test then compares the window runs, terminal runs, machine resets, exit code and error with
 * the row's expected values. The name of each row says which branch it exercises.
 */
#include "app/front_end_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app {
namespace {

// A front end that records what was asked of it and answers as told.
struct StandIn {
  bool available = true;
  std::string whyNot = "not here";
  int exitCode = 0;  // kNotStarted: fails to start with startError
  std::string startError = "could not start";
  int runs = 0;

  FrontEnd AsFrontEnd() {
    return {
        .available =
            [this](std::string& why) {
              // why is written only when the front end is unavailable, so an available one leaves
              // the caller's string as it was.
              if (!available) why = whyNot;
              return available;
            },
        .run =
            [this](std::string& error) {
              ++runs;
              // error is set only for kNotStarted, which keeps the rule that any other exit code
              // comes with no error.
              if (exitCode == kNotStarted) error = startError;
              return exitCode;
            },
    };
  }
};

// The rows below fill these fields by position: inputs first, then the expected counts and
// outcome. Reordering the fields would silently rewire every row.
struct Case {
  const char* name;
  FrontEndChoice choice;
  bool windowBuiltIn;
  bool windowAvailable;
  int windowExit;
  bool terminalAvailable;
  int terminalExit;
  // Expected:
  int windowRuns;
  int terminalRuns;
  int resets;
  std::optional<int> exitCode;
  std::string error;
};

// Lets gtest print a failing row by its name rather than as the struct's bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class FrontEndChoiceTest : public testing::TestWithParam<Case> {};

TEST_P(FrontEndChoiceTest, RunsTheRightFrontEndAndFallsBack) {
  const Case& c = GetParam();
  StandIn window{.available = c.windowAvailable,
                 .whyNot = "no graphical display",
                 .exitCode = c.windowExit,
                 .startError = "SDL said no"};
  StandIn terminal{
      .available = c.terminalAvailable, .whyNot = "not a terminal", .exitCode = c.terminalExit};
  int resets = 0;
  FrontEnds frontEnds{
      .window = std::nullopt, .terminal = terminal.AsFrontEnd(), .resetMachine = [&] { ++resets; }};
  // The window stays absent unless the row builds it in, which is how the not-built-in branch is
  // reached.
  if (c.windowBuiltIn) frontEnds.window = window.AsFrontEnd();

  const FrontEndOutcome outcome = RunOnChosenFrontEnd(c.choice, frontEnds);

  EXPECT_EQ(window.runs, c.windowRuns);
  EXPECT_EQ(terminal.runs, c.terminalRuns);
  EXPECT_EQ(resets, c.resets);
  EXPECT_EQ(outcome.exitCode, c.exitCode);
  EXPECT_EQ(outcome.error, c.error);
}

constexpr auto kAuto = FrontEndChoice::kAuto;
constexpr auto kWindow = FrontEndChoice::kWindow;
constexpr auto kTerminal = FrontEndChoice::kTerminal;

// Take AutoFallsBackAfterAFailedWindowOnAFreshMachine: the window is available but returns
// kNotStarted. The window runs once and the machine is reset once. Then the terminal runs once,
// and its exit code 0 is the outcome, with an empty error.
INSTANTIATE_TEST_SUITE_P(
    Choices, FrontEndChoiceTest,
    testing::Values(
        Case{"AutoPrefersTheWindow", kAuto, true, true, 0, true, 0, 1, 0, 0, 0, ""},
        Case{"AutoWithoutDisplayUsesTheTerminal", kAuto, true, false, 0, true, 255, 0, 1, 0, 255,
             ""},
        Case{"AutoFallsBackAfterAFailedWindowOnAFreshMachine", kAuto, true, true, kNotStarted, true,
             0, 1, 1, 1, 0, ""},
        Case{"AutoWithNothingToShowOnSaysBoth", kAuto, true, false, 0, false, 0, 0, 0, 0,
             std::nullopt, "not a terminal, and no window can be opened: no graphical display"},
        Case{"AutoAfterAFailedWindowAndNoTerminalSaysBoth", kAuto, true, true, kNotStarted, false,
             0, 1, 0, 1, std::nullopt, "not a terminal, and no window can be opened: SDL said no"},
        Case{"AutoWithoutAWindowBuiltInUsesTheTerminal", kAuto, false, true, 0, true, 0, 0, 1, 0, 0,
             ""},
        Case{"WindowRequiredIsTriedWithoutADisplayCheck", kWindow, true, false, 3, true, 0, 1, 0, 0,
             3, ""},
        Case{"WindowRequiredThatFailsDoesNotFallBack", kWindow, true, true, kNotStarted, true, 0, 1,
             0, 0, std::nullopt, "cannot open a window: SDL said no"},
        Case{"WindowRequiredButNotBuiltIn", kWindow, false, true, 0, true, 0, 0, 0, 0, std::nullopt,
             "the window front end is not built into this program (SDL2 was not found)"},
        Case{"TerminalRequiredNeverTriesTheWindow", kTerminal, true, true, 0, true, 0, 0, 1, 0, 0,
             ""},
        Case{"TerminalRequiredButNoTerminal", kTerminal, true, true, 0, false, 0, 0, 0, 0,
             std::nullopt, "not a terminal"},
        Case{"TerminalThatFailsToStartSaysWhy", kTerminal, true, true, 0, true, kNotStarted, 0, 1,
             0, std::nullopt, "could not start"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace app
