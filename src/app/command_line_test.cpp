/*
 * Checks ParseCommandLine's defaults, both value spellings, repeated and conflicting options, how
 * help and version take precedence, and the wording of each refusal. It also checks the exact
 * version text and the main items the help text names. Tests that dereference commandLine without
 * an ASSERT rely on those lines parsing successfully.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/version.h"

namespace app {
namespace {

// The vector converts to the span that ParseCommandLine takes and lives until the call returns.
CommandLineResult Parse(std::vector<std::string_view> arguments) {
  return ParseCommandLine(arguments);
}

TEST(CommandLine, NoArgumentsRunWithTheAutomaticChoice) {
  const CommandLineResult result = Parse({});
  ASSERT_TRUE(result.commandLine) << result.error;
  EXPECT_EQ(result.commandLine->action, CommandAction::kRun);
  EXPECT_EQ(result.commandLine->frontEnd, FrontEndChoice::kAuto);
  EXPECT_TRUE(result.commandLine->fontPaths.empty());
  EXPECT_EQ(result.commandLine->windowScale, 0);
  EXPECT_FALSE(result.commandLine->acceleratedWindow);
  EXPECT_TRUE(result.commandLine->mouse);
  EXPECT_FALSE(result.commandLine->textPreview);
}

TEST(CommandLine, ReadsEveryOptionInBothValueForms) {
  // Both lists set every option, once with separate values and once with "=" forms in reverse
  // order, and must give the same fields.
  for (const auto& arguments : std::vector<std::vector<std::string_view>>{
           {"--window", "--font", "a b.psf", "--scale", "3", "--accelerated", "--no-mouse",
            "--text-preview"},
           {"--text-preview", "--no-mouse", "--accelerated", "--scale=3", "--font=a b.psf",
            "--window"},
       }) {
    const CommandLineResult result = Parse(arguments);
    ASSERT_TRUE(result.commandLine) << result.error;
    EXPECT_EQ(result.commandLine->frontEnd, FrontEndChoice::kWindow);
    EXPECT_EQ(result.commandLine->fontPaths, std::vector<std::string>{"a b.psf"});
    EXPECT_EQ(result.commandLine->windowScale, 3);
    EXPECT_TRUE(result.commandLine->acceleratedWindow);
    EXPECT_FALSE(result.commandLine->mouse);
    EXPECT_TRUE(result.commandLine->textPreview);
  }
  EXPECT_EQ(Parse({"--terminal"}).commandLine->frontEnd, FrontEndChoice::kTerminal);
  // The same front end given twice is accepted, unlike two different ones.
  EXPECT_EQ(Parse({"--terminal", "--terminal"}).commandLine->frontEnd, FrontEndChoice::kTerminal);
}

TEST(CommandLine, FontRepeatsInOrder) {
  const CommandLineResult result = Parse({"--font", "cp850.psf", "--font=brelv.out"});
  ASSERT_TRUE(result.commandLine) << result.error;
  EXPECT_EQ(result.commandLine->fontPaths, (std::vector<std::string>{"cp850.psf", "brelv.out"}));
}

// Covers help after running options and both orders of help and version.
TEST(CommandLine, HelpWinsOverVersionAndRunning) {
  EXPECT_EQ(Parse({"--version"}).commandLine->action, CommandAction::kVersion);
  EXPECT_EQ(Parse({"--terminal", "--help"}).commandLine->action, CommandAction::kHelp);
  EXPECT_EQ(Parse({"--help", "--version"}).commandLine->action, CommandAction::kHelp);
  EXPECT_EQ(Parse({"--version", "--help"}).commandLine->action, CommandAction::kHelp);
}

TEST(CommandLine, RefusesBadArgumentsWithAMessageNamingThem) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string_view messagePart;
  };
  // Each case checks only a substring of the error, so wording around it may change. "--font"
  // alone fails before its handler, while "--font=" reaches ApplyFont with an empty value. The
  // twenty-digit scale overflows int, and only its start is matched.
  const std::vector<Case> cases = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"-x"}, "unknown option -x"},
      {{"file.psf"}, "unexpected argument \"file.psf\""},
      {{"--font"}, "--font needs a value"},
      {{"--font="}, "--font needs a file name"},
      {{"--scale", "0"}, "from 1 to 8, not \"0\""},
      {{"--scale", "9"}, "not \"9\""},
      {{"--scale=2x"}, "not \"2x\""},
      {{"--scale="}, "not \"\""},
      {{"--scale", "-1"}, "not \"-1\""},
      {{"--scale", "99999999999999999999"}, "not \"9999"},
      {{"--terminal=yes"}, "--terminal takes no value"},
      {{"--accelerated=1"}, "--accelerated takes no value"},
      {{"--terminal", "--window"}, "cannot be used together"},
      {{"--window", "--terminal"}, "cannot be used together"},
      {{"--help", "--bogus"}, "unknown option --bogus"},
  };
  for (const Case& c : cases) {
    const CommandLineResult result = Parse(c.arguments);
    // The failed case is named by its first argument, which every case has.
    EXPECT_FALSE(result.commandLine) << c.arguments.front();
    EXPECT_NE(result.error.find(c.messagePart), std::string::npos)
        << "error: " << result.error << ", expected to contain: " << c.messagePart;
  }
}

// The short forms follow the same precedence, so -V then -h still gives help.
TEST(CommandLine, ShortFormsAskForHelpAndVersion) {
  EXPECT_EQ(Parse({"-h"}).commandLine->action, CommandAction::kHelp);
  EXPECT_EQ(Parse({"-V"}).commandLine->action, CommandAction::kVersion);
  EXPECT_EQ(Parse({"-V", "-h"}).commandLine->action, CommandAction::kHelp);
}

// The sign-off string comes from kSignOff, and the test expects it to read "Brelvo v1.1".
TEST(CommandLine, VersionNamesTheProgramThenItsSignOff) {
  // The package's version, then the program's own sign-off, which no release changes.
  EXPECT_EQ(VersionText(), "runeloom " + std::string(kVersion) + "\nBrelvo v1.1\n");
}

TEST(CommandLine, HelpNamesOptionsKeysAndExitCodes) {
  const std::string help = HelpText();
  // rfind from position 0 finds only a match at the very start, so this checks that the help text
  // begins with the usage line.
  EXPECT_EQ(help.rfind(UsageText(), 0), 0u);
  for (const char* part : {"--terminal", "--window", "--font FILE", "--scale N", "--version",
                           "Space", "F2", "brelv.out", "Esc", "Ctrl+C", "255", "Exit codes"})
    EXPECT_NE(help.find(part), std::string::npos) << part;
}

}  // namespace
}  // namespace app
