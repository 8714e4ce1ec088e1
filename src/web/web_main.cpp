// runeloom in a web page: the program on the stand-in PC, shown in the page's canvas. The page
// has already put the working directory on the browser's storage, where brelv.out is kept. The
// program runs again whenever the page asks: after its end, or with a newly chosen font.
#include <emscripten.h>

#include <optional>

#include "editor/program.h"
#include "pc/machine.h"
#include "web/web_fonts.h"
#include "web/web_host.h"

namespace {

// clang-format off
EM_JS(void, web_program_started, (), { Module.runeloom.programStarted(); });
EM_JS(void, web_program_ended, (int exitCode), { Module.runeloom.programEnded(exitCode); });
// clang-format on

}  // namespace

int main() {
  web::WebHost host;
  std::optional<pc::FontBitmap> font;
  for (;;) {
    web::TakeChosenFont(font);
    pc::ResetMachine({.standardFont = font ? &*font : nullptr});
    host.Restart();
    web_program_started();
    try {
      int exitCode;
      {
        pc::ScopedHost attached(host);
        exitCode = RunProgram();
      }
      web_program_ended(exitCode);
      host.ShowUntilRestart();
    } catch (const web::RestartRequested&) {
      // The page asked for a fresh start in the midst of the run.
    }
  }
}
