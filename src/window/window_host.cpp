#include "window/window_host.h"

#include <algorithm>
#include <string_view>

#include "common/version.h"
#include "pc/program_end.h"

namespace window {
namespace {

constexpr int kClosedWindowExitCode = 0;
constexpr Uint8 kBorderGrey = 0x00;  // bars around the picture when the window has odd sizes
constexpr Uint8 kOpaque = 0xFF;
constexpr int kBytesPerPixel = 4;

// Rounded up, so that a wait never ends just before the moment it waits for.
int WholeMillisecondsUntil(std::chrono::steady_clock::duration left) {
  const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<int>(std::max<std::int64_t>(milliseconds, 1));
}

std::string SdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

// SDL's drivers that show nothing. When the display SDL was pointed at cannot be reached, SDL
// falls back to one of them, and a window "opens" that nobody can see or type into.
bool ShowsNothing(std::string_view driver) { return driver == "offscreen" || driver == "dummy"; }

}  // namespace

int ChooseScale(int requested, int usableWidth, int usableHeight) {
  if (requested > 0) return requested;
  const int fitting =
      std::min(usableWidth / render::kScreenWidth, usableHeight / render::kScreenHeight);
  return std::clamp(fitting, 1, kLargestAutomaticScale);
}

VideoSubsystem::VideoSubsystem() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error_ = SdlError("SDL cannot start its video subsystem");
    return;
  }
  started_ = true;
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (driver && ShowsNothing(driver) && !(requested && std::string_view(requested) == driver)) {
    error_ = std::string("the graphical display cannot be reached (SDL fell back to its ") +
             driver + " driver, which shows nothing)";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    started_ = false;
  }
}

VideoSubsystem::~VideoSubsystem() {
  if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::unique_ptr<WindowHost> WindowHost::Open(int requestedScale, std::string& error) {
  // Whole-pixel scaling with the nearest source pixel: no smoothing of the dots.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_Rect usable{0, 0, render::kScreenWidth, render::kScreenHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
    usable = {0, 0, render::kScreenWidth, render::kScreenHeight};
  const int scale = ChooseScale(requestedScale, usable.w, usable.h);
  const std::string title = std::string(kSignOff) + ": Runeloom";
  WindowPtr window(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    render::kScreenWidth * scale, render::kScreenHeight * scale,
                                    SDL_WINDOW_RESIZABLE));
  if (!window) {
    error = SdlError("cannot open a window");
    return nullptr;
  }
  SDL_SetWindowMinimumSize(window.get(), render::kScreenWidth, render::kScreenHeight);
  RendererPtr renderer(SDL_CreateRenderer(window.get(), -1, 0));
  if (!renderer) {
    error = SdlError("cannot draw in the window");
    return nullptr;
  }
  // The picture keeps its 720 x 400 grid and grows by whole multiples as the window does.
  if (SDL_RenderSetLogicalSize(renderer.get(), render::kScreenWidth, render::kScreenHeight) != 0 ||
      SDL_RenderSetIntegerScale(renderer.get(), SDL_TRUE) != 0) {
    error = SdlError("cannot scale the picture");
    return nullptr;
  }
  TexturePtr texture(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, render::kScreenWidth,
                                       render::kScreenHeight));
  if (!texture) {
    error = SdlError("cannot create the screen texture");
    return nullptr;
  }
  SDL_StartTextInput();
  return std::unique_ptr<WindowHost>(
      new WindowHost(std::move(window), std::move(renderer), std::move(texture), scale));
}

WindowHost::WindowHost(WindowPtr window, RendererPtr renderer, TexturePtr texture, int scale)
    : window_(std::move(window)),
      renderer_(std::move(renderer)),
      texture_(std::move(texture)),
      scale_(scale),
      pixels_(render::kScreenPixels) {}

WindowHost::~WindowHost() { SDL_StopTextInput(); }

void WindowHost::Idle(pc::IdleKind kind, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  const bool delivered = PumpEvents();
  Refresh();
  if (delivered || kind == pc::IdleKind::kGlance) return;
  WaitForInput(deadline);
}

bool WindowHost::WaitForInput(Clock::time_point deadline) {
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return false;
    Clock::time_point wake = deadline;
    const auto sinceStart = std::chrono::duration_cast<std::chrono::microseconds>(now - start_);
    if (shown_) {
      if (const auto untilBlink = render::UntilNextBlinkChange(sinceStart, shown_->facts))
        wake = std::min(wake, now + *untilBlink);
    }
    SDL_Event event;
    bool delivered = false;
    if (SDL_WaitEventTimeout(&event, WholeMillisecondsUntil(wake - now)) == 1)
      delivered = HandleEvent(event) || PumpEvents();
    Refresh();
    if (delivered) return true;
  }
}

bool WindowHost::PumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event) == 1)
    if (HandleEvent(event)) return true;
  return false;
}

bool WindowHost::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      // The window was closed: the program ends at once. brelv.out is closed after every
      // record, so everything saved so far is on disk.
      throw pc::ProgramEnded{kClosedWindowExitCode};
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) keyboard_.ReleaseAll();
      needsPresent_ = true;  // exposed, resized, restored: the window needs its picture again
      return false;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      shown_.reset();  // the texture's contents may be lost
      return false;
    default:
      return keyboard_.Handle(event);
  }
}

void WindowHost::Refresh() {
  const auto sinceStart =
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_);
  const render::BlinkPhases phases = render::BlinkPhasesAt(sinceStart);
  const pc::DisplayGenerations generations = pc::ReadDisplayGenerations();
  const bool changed = !shown_ || generations != shown_->generations ||
                       render::BlinkChangeShows(shown_->facts, shown_->phases, phases);
  if (changed) {
    const render::FrameFacts facts = render::RenderTextScreen(
        phases,
        std::span<render::Argb, render::kScreenPixels>(pixels_.data(), render::kScreenPixels));
    SDL_UpdateTexture(texture_.get(), nullptr, pixels_.data(),
                      render::kScreenWidth * kBytesPerPixel);
    shown_ = ShownFrame{generations, phases, facts};
    ++framesDrawn_;
    needsPresent_ = true;
  }
  if (needsPresent_) Present();
}

void WindowHost::Present() {
  SDL_SetRenderDrawColor(renderer_.get(), kBorderGrey, kBorderGrey, kBorderGrey, kOpaque);
  SDL_RenderClear(renderer_.get());
  SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, nullptr);
  SDL_RenderPresent(renderer_.get());
  needsPresent_ = false;
}

}  // namespace window
