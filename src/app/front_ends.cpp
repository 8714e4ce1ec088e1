#include "app/front_ends.h"

#include "pc/machine.h"
#include "term/terminal_front_end.h"
#ifdef RUNELOOM_HAVE_SDL
#include "window/window_front_end.h"
#endif

namespace app {

FrontEnds BuiltInFrontEnds(const CommandLine& commandLine, const pc::FontBitmap* standardFont) {
  FrontEnds frontEnds;
  frontEnds.terminal = {
      .available = terminal::TerminalAvailable,
      .run =
          [standardFont](std::string& error) {
            return terminal::RunInTerminal({.standardFont = standardFont}, error);
          },
  };
#ifdef RUNELOOM_HAVE_SDL
  frontEnds.window = FrontEnd{
      .available = window::DisplayAvailable,
      .run = [scale = commandLine.windowScale](
                 std::string& error) { return window::RunInWindow({.scale = scale}, error); },
  };
#else
  (void)commandLine;
#endif
  frontEnds.resetMachine = [standardFont] { pc::ResetMachine({.standardFont = standardFont}); };
  return frontEnds;
}

}  // namespace app
