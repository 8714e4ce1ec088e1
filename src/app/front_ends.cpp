/*
 * Builds the FrontEnds that RunOnChosenFrontEnd chooses from. The terminal runs with the command
 * line's mouse and text-preview options. The window, present only when built with SDL, loads its
 * module on its first run. The reset powers the machine on again with the same standard font.
 */
#include "app/front_ends.h"

#include "app/window_module_loader.h"
#include "pc/machine.h"
#include "term/terminal_front_end.h"

namespace app {
namespace {

// The window is its own module, loaded only now that it is chosen.
int RunWindowModule(const CommandLine& commandLine, std::string& error) {
  const RuneloomWindowEntry run = LoadWindowModule(error);
  // A module that cannot be loaded counts as not started, with error already set by
  // LoadWindowModule, so the chooser can fall back.
  if (!run) return kNotStarted;
  RuneloomWindowRequest request{};
  request.scale = commandLine.windowScale;
  request.accelerated = commandLine.acceleratedWindow ? 1 : 0;
  const int exitCode = run(&request);
  // request.error is read only when the module reports that it could not start.
  if (exitCode == kNotStarted) error = request.error;
  return exitCode;
}

}  // namespace

FrontEnds BuiltInFrontEnds(const CommandLine& commandLine, const pc::FontBitmap* standardFont) {
  FrontEnds frontEnds;
  frontEnds.terminal = {
      .available = terminal::TerminalAvailable,
      .run =
          [standardFont, mouse = commandLine.mouse,
           textPreview = commandLine.textPreview](std::string& error) {
            return terminal::RunInTerminal(
                {.standardFont = standardFont, .mouse = mouse, .textPreview = textPreview}, error);
          },
  };
#ifdef RUNELOOM_HAVE_SDL
  frontEnds.window = FrontEnd{
      .available = DisplayAvailable,
      .run = [commandLine](std::string& error) { return RunWindowModule(commandLine, error); },
  };
#endif
  // This reset uses the same standardFont as the first one, so a terminal that follows a failed
  // window gets the font the window would have had.
  frontEnds.resetMachine = [standardFont] { pc::ResetMachine({.standardFont = standardFont}); };
  return frontEnds;
}

}  // namespace app
