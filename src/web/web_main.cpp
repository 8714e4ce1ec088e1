// runeloom in a web page: the program on the stand-in PC, shown in the page's canvas. The page
// has already put the working directory on the browser's storage, where brelv.out is kept. The
// program runs again whenever the page asks: after its end, or with a newly chosen font.
#include <emscripten.h>

#include <array>
#include <cstdint>
#include <optional>

#include "editor/program.h"
#include "pc/machine.h"
#include "pc/shown_text.h"
#include "web/web_fonts.h"
#include "web/web_host.h"

namespace {

// clang-format off
EM_JS(void, web_program_started, (), { Module.runeloom.programStarted(); });
EM_JS(void, web_program_ended, (int exitCode), { Module.runeloom.programEnded(exitCode); });
EM_JS(void, web_code_page, (const std::uint32_t* characters, int count), {
  Module.runeloom.codePage(HEAPU32.slice(characters >> 2, (characters >> 2) + count));
});
// clang-format on

// The page shows brelv.out's bytes as the program's own code page 437 characters.
void HandOverCodePage() {
  std::array<std::uint32_t, 256> characters{};
  for (std::size_t code = 0; code < characters.size(); ++code)
    characters[code] = pc::ShownCharacter(static_cast<std::uint8_t>(code), true);
  web_code_page(characters.data(), static_cast<int>(characters.size()));
}

}  // namespace

int main() {
  HandOverCodePage();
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
