// runeloom: the platform's command line, the adapter's standard font, and the front end that
// shows the machine while the program runs on it.
#include <clocale>
#include <exception>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/font_file.h"
#include "pc/machine.h"
#include "term/command_line.h"
#include "term/terminal_front_end.h"
#ifdef RUNELOOM_HAVE_SDL
#include "window/window_front_end.h"
#endif

namespace {

constexpr int kUsageError = 2;      // bad command line, unusable font, no way to show the screen
constexpr int kInternalError = 70;  // an error in the program itself (sysexits' EX_SOFTWARE)
constexpr int kNotStarted = -1;     // what a front end returns when it could not start

int Fail(const std::string& message) {
  std::cerr << "runeloom: " << message << "\n";
  return kUsageError;
}

int FailWithUsage(const std::string& message) {
  std::cerr << "runeloom: " << message << "\n" << terminal::UsageText();
  return kUsageError;
}

int RunTerminal(const pc::FontBitmap* font) {
  std::string error;
  const int exitCode = terminal::RunInTerminal({.standardFont = font}, error);
  return exitCode == kNotStarted ? Fail(error) : exitCode;
}

#ifdef RUNELOOM_HAVE_SDL
// The window when asked for, or when a graphical display is there and a window opens on it;
// the terminal otherwise.
int RunFrontEnd(const terminal::CommandLine& commandLine, const pc::FontBitmap* font) {
  if (commandLine.frontEnd == terminal::FrontEndChoice::kTerminal) return RunTerminal(font);
  const bool windowRequired = commandLine.frontEnd == terminal::FrontEndChoice::kWindow;
  std::string error;
  if (windowRequired || window::DisplayAvailable(error)) {
    const int exitCode = window::RunInWindow({.scale = commandLine.windowScale}, error);
    if (exitCode != kNotStarted) return exitCode;
    if (windowRequired) return Fail("cannot open a window: " + error);
    pc::ResetMachine({.standardFont = font});
  }
  std::string why;
  if (!terminal::TerminalAvailable(why))
    return Fail(why + ", and no window can be opened: " + error);
  return RunTerminal(font);
}
#else
int RunFrontEnd(const terminal::CommandLine& commandLine, const pc::FontBitmap* font) {
  if (commandLine.frontEnd == terminal::FrontEndChoice::kWindow)
    return Fail("the window front end is not built into this program (SDL2 was not found)");
  return RunTerminal(font);
}
#endif

int Run(const terminal::CommandLine& commandLine) {
  std::optional<pc::FontBitmap> font;
  if (commandLine.fontPath) {
    pc::FontLoadResult loaded = pc::LoadFontFile(*commandLine.fontPath);
    if (!loaded.font) return Fail(loaded.error);
    font = std::move(loaded.font);
  }
  const pc::FontBitmap* standardFont = font ? &*font : nullptr;
  pc::ResetMachine({.standardFont = standardFont});
  return RunFrontEnd(commandLine, standardFont);
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const terminal::CommandLineResult parsed = terminal::ParseCommandLine(arguments);
  if (!parsed.commandLine) return FailWithUsage(parsed.error);
  switch (parsed.commandLine->action) {
    case terminal::CommandAction::kHelp:
      std::cout << terminal::HelpText();
      return 0;
    case terminal::CommandAction::kVersion:
      std::cout << RUNELOOM_VERSION_TEXT << "\n";
      return 0;
    case terminal::CommandAction::kRun:
      break;
  }
  try {
    return Run(*parsed.commandLine);
  } catch (const std::exception& e) {
    std::cerr << "runeloom: internal error: " << e.what() << "\n";
    return kInternalError;
  }
}
