#include "app/run.h"

#include <csignal>
#include <cstdio>
#include <exception>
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

// Standard error through the C library: no iostreams, whose start-up (the standard streams and
// their locales) every run of the program would pay for.
void Complain(const std::string& message) {
  std::fprintf(stderr, "runeloom: %s\n", message.c_str());
}

int Fail(const std::string& message) {
  Complain(message);
  return kUsageError;
}

int FailWithUsage(const std::string& message) {
  Complain(message);
  std::fprintf(stderr, "%sTry 'runeloom --help' for more information.\n", UsageText().c_str());
  return kUsageError;
}

// Writes text to standard output; a failed write (a full disk, a closed pipe) is an error the
// caller must see, so it ends with a message and a non-zero exit code.
int Print(const std::string& text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) == 0 && written) return 0;
  Complain("cannot write to standard output");
  return kOutputError;
}

int Run(const CommandLine& commandLine) {
  // Each --font file over the font so far; malformed records, codes a font lacks and glyphs
  // past the adapter's 256 are named here, before the screen opens. Without --font the BIOS
  // loads its own font, and no font is built.
  fontbuild::BuiltFont font;
  if (!commandLine.fontPaths.empty()) font = fontbuild::StandardBuiltFont();
  for (const std::string& path : commandLine.fontPaths) {
    const fontbuild::LayerResult layer = fontbuild::ApplyFontFile(path, font, Complain);
    if (!layer.ok) return Fail(layer.error);
    if (layer.glyphs > pc::kFontGlyphCount) {
      Complain(fontbuild::AdapterTakesFirstGlyphs(path, layer.glyphs));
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
    Complain(std::string("internal error: ") + e.what());
    return kInternalError;
  }
}

}  // namespace app
