#include "app/run.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/front_end_choice.h"
#include "app/front_ends.h"
#include "fontbuild/font_layers.h"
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
  // Each --font file over the font so far; malformed records, codes a font lacks and glyphs
  // past the adapter's 256 are named here, before the screen opens.
  fontbuild::BuiltFont font = fontbuild::StandardBuiltFont();
  for (const std::string& path : commandLine.fontPaths) {
    const fontbuild::LayerResult layer = fontbuild::ApplyFontFile(
        path, font,
        [](const std::string& problem) { std::cerr << "runeloom: " << problem << "\n"; });
    if (!layer.ok) return Fail(layer.error);
    if (layer.glyphs > pc::kFontGlyphCount) {
      std::cerr << "runeloom: " << fontbuild::AdapterTakesFirstGlyphs(path, layer.glyphs) << "\n";
    }
  }
  const pc::FontBitmap* standardFont = commandLine.fontPaths.empty() ? nullptr : &font.bitmap;
  pc::ResetMachine({.standardFont = standardFont});
  const FrontEndOutcome outcome =
      RunOnChosenFrontEnd(commandLine.frontEnd, BuiltInFrontEnds(commandLine, standardFont));
  if (!outcome.exitCode) return Fail(outcome.error);
  return *outcome.exitCode;
}

}  // namespace

int RunRuneloom(std::span<const std::string_view> arguments) {
  // From the start, not only while the screen runs: `runeloom --help | head -1` gets a failed
  // write and exit code 1, not death by SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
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
