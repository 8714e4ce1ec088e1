#include "app/run.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/front_end_choice.h"
#include "app/front_ends.h"
#include "pc/font_file.h"
#include "pc/machine.h"

namespace app {
namespace {

int Fail(const std::string& message) {
  std::cerr << "runeloom: " << message << "\n";
  return kUsageError;
}

int FailWithUsage(const std::string& message) {
  std::cerr << "runeloom: " << message << "\n"
            << UsageText() << "Try 'runeloom --help' for more information.\n";
  return kUsageError;
}

// Writes text to standard output; a failed write (a full disk, a closed pipe) is an error the
// caller must see, so it ends with a message and a non-zero exit code.
int Print(const std::string& text) {
  std::cout << text << std::flush;
  if (std::cout && std::fflush(stdout) == 0) return 0;
  std::cerr << "runeloom: cannot write to standard output\n";
  return kOutputError;
}

int Run(const CommandLine& commandLine) {
  std::optional<pc::FontBitmap> font;
  if (commandLine.fontPath) {
    pc::FontLoadResult loaded = pc::LoadFontFile(*commandLine.fontPath);
    if (!loaded.font) return Fail(loaded.error);
    font = std::move(loaded.font);
  }
  const pc::FontBitmap* standardFont = font ? &*font : nullptr;
  pc::ResetMachine({.standardFont = standardFont});
  const FrontEndOutcome outcome =
      RunOnChosenFrontEnd(commandLine.frontEnd, BuiltInFrontEnds(commandLine, standardFont));
  if (!outcome.exitCode) return Fail(outcome.error);
  return *outcome.exitCode;
}

}  // namespace

int RunRuneloom(std::span<const std::string_view> arguments) {
  const CommandLineResult parsed = ParseCommandLine(arguments);
  if (!parsed.commandLine) return FailWithUsage(parsed.error);
  switch (parsed.commandLine->action) {
    case CommandAction::kHelp:
      return Print(HelpText());
    case CommandAction::kVersion:
      return Print(VersionText());
    case CommandAction::kRun:
      break;
  }
  try {
    return Run(*parsed.commandLine);
  } catch (const std::exception& e) {
    std::cerr << "runeloom: internal error: " << e.what() << "\n";
    return kInternalError;
  }
}

}  // namespace app
