/*
 * Turns argument lists into a CommandLine by matching each argument against a table of options,
 * each row naming the long and short spelling and a handler that sets one field or writes an
 * error. ParseCommandLine walks the arguments and hands every one that starts with "-" to
 * cli::ReadOption with the table. The first error ends the walk and refuses the whole line. The
 * usage, version and help texts are built from literals and the version header's strings.
 */
#include "app/command_line.h"

#include <array>
#include <charconv>

#include "common/option_table.h"
#include "common/program_texts.h"
#include "common/version.h"

namespace app {
namespace {

using OptionRow = cli::OptionRow<CommandLine>;

// Only a second, different front-end option is an error. Repeating the same one is accepted, and
// on a conflict frontEnd keeps the first choice.
void ChooseFrontEnd(CommandLine& commandLine, FrontEndChoice choice, std::string& error) {
  if (commandLine.frontEnd != FrontEndChoice::kAuto && commandLine.frontEnd != choice) {
    error = "--terminal and --window cannot be used together";
    return;
  }
  commandLine.frontEnd = choice;
}

void ApplyTerminal(CommandLine& c, std::string_view, std::string& error) {
  ChooseFrontEnd(c, FrontEndChoice::kTerminal, error);
}

void ApplyWindow(CommandLine& c, std::string_view, std::string& error) {
  ChooseFrontEnd(c, FrontEndChoice::kWindow, error);
}

// An empty value reaches here only through "--font=", because a bare "--font" with nothing after
// it is refused before any handler runs. Each accepted path is appended, so the order of the given
// options is kept.
void ApplyFont(CommandLine& c, std::string_view value, std::string& error) {
  if (value.empty()) {
    error = "--font needs a file name";
    return;
  }
  c.fontPaths.emplace_back(value);
}

void ApplyScale(CommandLine& c, std::string_view value, std::string& error) {
  int scale = 0;
  // from_chars accepts a leading minus but not a plus, skips no spaces, and leaves scale untouched
  // on failure. An empty value or one that overflows int gives a nonzero status.
  const auto [end, status] = std::from_chars(value.data(), value.data() + value.size(), scale);
  // A number with trailing characters is refused as a whole. For "2x", scale becomes 2 but end
  // stops at the 'x', so whole is false.
  const bool whole = status == std::errc{} && end == value.data() + value.size();
  // After parsing, "-1" and "0" fall below kMinWindowScale and "9" is above kMaxWindowScale. The
  // message quotes the raw value as typed, so the test can match "not \"2x\"".
  if (!whole || scale < kMinWindowScale || scale > kMaxWindowScale) {
    error = "--scale takes a whole number from " + std::to_string(kMinWindowScale) + " to " +
            std::to_string(kMaxWindowScale) + ", not \"" + std::string(value) + "\"";
    return;
  }
  c.windowScale = scale;
}

void ApplyAccelerated(CommandLine& c, std::string_view, std::string&) {
  c.acceleratedWindow = true;
}

void ApplyNoMouse(CommandLine& c, std::string_view, std::string&) { c.mouse = false; }

void ApplyTextPreview(CommandLine& c, std::string_view, std::string&) { c.textPreview = true; }

void ApplyHelp(CommandLine& c, std::string_view, std::string&) { c.action = CommandAction::kHelp; }

// Help is never replaced by version, while ApplyHelp always sets help, so help wins in either
// order.
void ApplyVersion(CommandLine& c, std::string_view, std::string&) {
  if (c.action != CommandAction::kHelp) c.action = CommandAction::kVersion;
}

// The third field is true only for --font and --scale, the two options whose handlers use their
// value. The test shows a separate value such as "--font" "a b.psf" being consumed with its
// option, so ReadOption moves i past it.
constexpr auto kOptions = std::to_array<OptionRow>({
    {"--terminal", "", false, ApplyTerminal},
    {"--window", "", false, ApplyWindow},
    {"--font", "", true, ApplyFont},
    {"--scale", "", true, ApplyScale},
    {"--accelerated", "", false, ApplyAccelerated},
    {"--no-mouse", "", false, ApplyNoMouse},
    {"--text-preview", "", false, ApplyTextPreview},
    {"--help", "-h", false, ApplyHelp},
    {"--version", "-V", false, ApplyVersion},
});

}  // namespace

CommandLineResult ParseCommandLine(std::span<const std::string_view> arguments) {
  CommandLine commandLine;
  std::string error;
  // The error check in the condition stops at the first failure. Arguments after an error are
  // never read, even after --help.
  for (std::size_t i = 0; i < arguments.size() && error.empty(); ++i) {
    // Any argument starting with "-" goes to the option table, so a lone "-x" is reported as an
    // unknown option, not as an unexpected argument.
    if (arguments[i].starts_with("-"))
      cli::ReadOption<CommandLine>(arguments, i, kOptions, commandLine, error);
    else
      error = "unexpected argument \"" + std::string(arguments[i]) + "\"";
  }
  // On failure, no partly filled CommandLine is returned. Success always carries an empty error.
  if (!error.empty()) return {std::nullopt, error};
  return {commandLine, {}};
}

// The program name and the scale range here are literal text, so they do not follow
// kMinWindowScale or kMaxWindowScale if those change.
std::string UsageText() {
  return "usage: runeloom [--terminal | --window] [--font FILE]... [--scale N] [--accelerated] "
         "[--no-mouse] [--text-preview] [--help] [--version]\n";
}

// The test pins this exact shape: the name, the version, a newline, the sign-off, and a newline.
std::string VersionText() {
  return "runeloom " + std::string(kVersion) + "\n" + std::string(kSignOff) + "\n";
}

// The text begins with UsageText(), which the help test checks by looking for it at offset 0.
std::string HelpText() {
  return UsageText() +
         "\n"
         "Runeloom (" +
         std::string(kSignOff) +
         "): edits one 8 x 16 glyph of the VGA text-mode font on an emulated PC.\n"
         "\n"
         "Options:\n"
         "  --terminal   show the screen in this terminal (needs at least 80 x 25)\n"
         "  --window     show the screen in a window, drawn as the VGA adapter draws it\n"
         "               (without either, the window when a graphical display is available)\n"
         "  --font FILE  another 8 x 16 font as the adapter's standard font (PSF1, PSF2,\n"
         "               BDF, PCF, OpenType bitmap .otb or GNU Unifont .hex, plain or\n"
         "               gzip-compressed, or a raw 4096-byte dump), or a file of glyphs\n"
         "               saved with F2 (such as brelv.out) applied over it; when repeated,\n"
         "               each file applies over the font the ones before it built\n"
         "  --scale N    the window's whole-pixel scale, 1 to 8 (brought down, with a note,\n"
         "               when the display is too small for it)\n"
         "  --accelerated  draw the window with the graphics driver (OpenGL) instead of\n"
         "               the lighter software renderer\n"
         "  --no-mouse   in a terminal, leave the mouse to it (selecting text); without\n"
         "               it, as in the window, a click on the grid flips a pixel, a drag\n"
         "               paints, the wheel steps the active character\n"
         "  --text-preview  in a terminal that draws pictures (sixel: xterm -ti vt340,\n"
         "               mlterm, foot, WezTerm, Konsole; kitty's protocol: kitty, Ghostty),\n"
         "               show the preview cells as the nearest character instead of\n"
         "               drawing the glyph in them\n"
         "  -h, --help   show this text\n"
         "  -V, --version  show the version\n"
         "\n"
         "Keys:\n"
         "  arrows       move the cursor in the grid\n"
         "  Space        flip the pixel under the cursor\n"
         "  F1           fill the glyph with random pixels\n"
         "  F2           save the glyph and a comment as a line of brelv.out\n"
         "  F3           load the active character's glyph from the font\n"
         "  F5           clear the glyph\n"
         "  F6           clear the cursor's row of the glyph\n"
         "  ,  .         previous / next active character, loading its glyph\n"
         "  -  =         previous / next active character, keeping the glyph\n"
         "               (with Shift, as < > _ +, these four step by 10: + is Shift+=)\n"
         "  keypad - +   previous / next active character (with Shift by 10, in the window)\n"
         "  keypad       in the comment prompt digits and point type, then act as Home,\n"
         "               End, Left, Right, Insert, Delete (keypad 4 types 4, steps back)\n"
         "  Esc          end the program\n"
         "  Ctrl+C       break off at once (acts as Ctrl+Break)\n"
         "               (while the terminal is too small, only Esc and Ctrl+C act)\n"
         "  Alt+Enter    in the window: full screen on or off\n"
         "\n"
         "Exit codes:\n"
         "  0            ended with Esc, or the window closed\n"
         "  1            --help or --version could not write its text\n"
         "  2            bad command line, unusable font file, or no terminal or window\n"
         "  70           internal error of the program (reported on standard error)\n"
         "  74           the window's display was lost (reported on standard error)\n"
         "  255          broken off with Ctrl+C\n"
         "  128+N        ended by signal N (129 hang-up, 130 interrupt, 131 quit,\n"
         "               138 SIGUSR1, 143 terminate, ...); SIGPIPE and SIGXFSZ are\n"
         "               ignored (the failed write says so), SIGTSTP suspends\n"
         "\n"
         "The program writes no file but brelv.out, in the current directory.\n";
}

}  // namespace app
