// runeloom in a web page: the program on the stand-in PC, shown in the page's canvas. The page
// has already put the working directory on the browser's storage, where brelv.out is kept. The
// program runs again whenever the page asks: after its end, or with a newly chosen font.
#include <emscripten.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editor/program.h"
#include "pc/font_file.h"
#include "pc/machine.h"
#include "web/web_host.h"

namespace {

constexpr int kNoFontChosen = -1;

// clang-format off
EM_JS(int, web_font_size, (), { return Module.runeloom.fontSize(); });
EM_JS(void, web_take_font, (std::uint8_t* bytes), { Module.runeloom.takeFont(bytes); });
EM_JS(void, web_font_result, (const char* error), {
  Module.runeloom.fontResult(UTF8ToString(error));
});
EM_JS(void, web_program_started, (), { Module.runeloom.programStarted(); });
EM_JS(void, web_program_ended, (int exitCode), { Module.runeloom.programEnded(exitCode); });
// clang-format on

// Takes the font the page offers, if any: an empty file stands for the adapter's standard font.
// A font that cannot be used leaves the one in use, and the page says why.
void TakeChosenFont(std::optional<pc::FontBitmap>& font) {
  const int size = web_font_size();
  if (size == kNoFontChosen) return;
  if (size == 0) {
    font.reset();
    web_font_result("");
    return;
  }
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  web_take_font(bytes.data());
  pc::FontLoadResult loaded = pc::ParseFont(bytes, "the chosen font");
  if (loaded.font) font = std::move(loaded.font);
  web_font_result(loaded.error.c_str());
}

}  // namespace

int main() {
  web::WebHost host;
  std::optional<pc::FontBitmap> font;
  for (;;) {
    TakeChosenFont(font);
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
