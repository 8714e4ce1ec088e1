// The platform's own command-line options, like an emulator's settings: which front end shows
// the machine, the adapter's standard font, the window's scale. The program itself reads no
// argument.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace app {

enum class FrontEndChoice {
  kAuto,      // the window when a graphical display can be used, else the terminal
  kTerminal,  // --terminal
  kWindow,    // --window
};

enum class CommandAction { kRun, kHelp, kVersion };

inline constexpr int kMinWindowScale = 1;
inline constexpr int kMaxWindowScale = 8;

struct CommandLine {
  CommandAction action = CommandAction::kRun;
  FrontEndChoice frontEnd = FrontEndChoice::kAuto;
  // --font FILE, as often as given: each font or records file applies over the font so far.
  std::vector<std::string> fontPaths;
  int windowScale = 0;             // --scale N; 0: the window chooses
  bool acceleratedWindow = false;  // --accelerated: SDL's accelerated renderer
  bool mouse = true;               // --no-mouse: the mouse stays the terminal's or window's
  bool textPreview = false;        // --text-preview: no pictures in a terminal that draws them
};

// Either the options or a short message saying what is wrong with them.
struct CommandLineResult {
  std::optional<CommandLine> commandLine;
  std::string error;
};

// Parses the arguments after the program name. Options take their value as the next argument
// or after "=" (--font=FILE). --help and --version win over the other options.
CommandLineResult ParseCommandLine(std::span<const std::string_view> arguments);

// The one-line synopsis, for errors.
std::string UsageText();
// "runeloom 1.1", then the program's own sign-off, for --version.
std::string VersionText();
// The synopsis, the options, the editor's keys and the exit codes, for --help.
std::string HelpText();

}  // namespace app
