// The window front end's drawing cost: one full 720 x 400 frame of the editor's screen computed
// from display memory and the font plane (goal: under 0.5 ms), and the same frame put into an
// offscreen SDL window at scale 2. Idle CPU and peak memory of the running program come from
// bench/window_idle.sh.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "editor/screen_layout.h"
#include "pc/bios_video.h"
#include "pc/dos_console.h"
#include "pc/machine.h"
#include "render/vga_text_renderer.h"
#include "window/window_host.h"

namespace {

// The editor's first screen, with a glyph in the preview cells and the cursor shown.
void PrepareEditorScreen() {
  pc::ResetMachine();
  pc::ConsoleStart();
  InitConsole();
  DrawScreen();
  pc::Glyph glyph{0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE,
                  0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00};
  TransferGlyph(0, glyph, 0);
  pc::BiosSetCursorType(0x0D, 0x0E);
}

void BM_RenderFullFrame(benchmark::State& state) {
  PrepareEditorScreen();
  std::vector<render::Argb> pixels(render::kScreenPixels);
  const std::span<render::Argb, render::kScreenPixels> frame(pixels.data(), render::kScreenPixels);
  for (auto _ : state) {
    render::RenderTextScreen({}, frame);
    benchmark::DoNotOptimize(pixels.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RenderFullFrame)->Unit(benchmark::kMicrosecond);

// Render, upload to the streaming texture and present, scaled by 2 with SDL's software
// renderer on the offscreen driver: the worst case of a frame without graphics hardware.
void BM_RenderAndPresentOffscreen(benchmark::State& state) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  // The software renderer draws into the window's framebuffer; without this SDL would make that
  // framebuffer an OpenGL texture through EGL, loading (and leaking inside) the GL driver.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  window::VideoSubsystem video;
  if (!video.Started()) {
    state.SkipWithError(video.Error().c_str());
    return;
  }
  std::string error;
  auto host = window::WindowHost::Open({.requestedScale = 2}, error);
  if (!host) {
    state.SkipWithError(error.c_str());
    return;
  }
  PrepareEditorScreen();
  for (auto _ : state) {
    pc::WriteMemoryByte(pc::kColourTextSegment, 0, 'x');  // something changed: a new frame
    host->Refresh();
  }
  state.counters["frames"] = static_cast<double>(host->FramesDrawn());
}
BENCHMARK(BM_RenderAndPresentOffscreen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
