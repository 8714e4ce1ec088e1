#include "window/window_host.h"

#include <SDL_syswm.h>
#ifdef RUNELOOM_HAVE_X11
#include <X11/Xatom.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "common/program_texts.h"
#include "pc/bios_keyboard.h"
#include "pc/program_end.h"
#include "signals/signal_watch.h"
#include "window/window_icon.h"
#include "window/x11_link.h"

namespace window {
namespace {

constexpr int kClosedWindowExitCode = 0;
constexpr int kBytesPerPixel = 4;
constexpr Size kScreen{render::kScreenWidth, render::kScreenHeight};
// Where a drag or a release outside the picture is: off the screen, so off the grid.
constexpr Cell kOffScreen{-1, -1};

// Rounded up, so that a wait never ends just before the moment it waits for.
int WholeMillisecondsUntil(std::chrono::steady_clock::duration left) {
  const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<int>(std::max<std::int64_t>(milliseconds, 1));
}

std::string SdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// SDL's drivers that show nothing. When the display SDL was pointed at cannot be reached, SDL
// falls back to one of them, and a window "opens" that nobody can see or type into.
bool ShowsNothing(std::string_view driver) { return driver == "offscreen" || driver == "dummy"; }

constexpr auto kDisplayRetryTime = std::chrono::seconds(2);
constexpr auto kDisplayRetryPause = std::chrono::milliseconds(100);

void ChooseVideoDriver() {
  if (SDL_GetHint(SDL_HINT_VIDEODRIVER) == nullptr && !IsSet("WAYLAND_DISPLAY"))
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
}

// The software path draws into the window's framebuffer; without the second hint SDL would make
// that framebuffer an OpenGL texture, loading the GL driver after all.
void ChooseRenderDriver(bool accelerated) {
  if (accelerated) {
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    return;
  }
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

Size UsableDesktop() {
  SDL_Rect usable{0, 0, kScreen.width, kScreen.height};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return kScreen;
  return {usable.w, usable.h};
}

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};

// SDL sets one icon; on X11 every size goes into _NET_WM_ICON, so the desktop picks the one it
// shows instead of blurring a single one.
void SetIcon(SDL_Window* window) {
  const pc::Glyph glyph = pc::ReadDisplayGlyph(kIconCharacter);
  const int largest = kIconSizes.back();
  std::vector<render::Argb> pixels = IconPixels(glyph, largest);
  const std::unique_ptr<SDL_Surface, SurfaceDeleter> surface(SDL_CreateRGBSurfaceWithFormatFrom(
      pixels.data(), largest, largest, 32, largest * kBytesPerPixel, SDL_PIXELFORMAT_ARGB8888));
  if (surface) SDL_SetWindowIcon(window, surface.get());
#ifdef RUNELOOM_HAVE_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  std::vector<unsigned long> property;  // Xlib's format 32 is a long per item
  for (const int size : kIconSizes) {
    property.push_back(static_cast<unsigned long>(size));
    property.push_back(static_cast<unsigned long>(size));
    for (const render::Argb pixel : IconPixels(glyph, size)) property.push_back(pixel);
  }
  Display* display = info.info.x11.display;
  XChangeProperty(display, info.info.x11.window, XInternAtom(display, "_NET_WM_ICON", False),
                  XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(property.data()),
                  static_cast<int>(property.size()));
  XFlush(display);
#endif
}

// Whether the event says that another client destroyed the window (xdotool windowclose, a
// window manager's kill): SDL reports nothing for it, and the program would wait on invisibly.
// SDL destroys windows it replaces itself, so only the one the window stands for now counts.
bool DestroysWindow([[maybe_unused]] const SDL_SysWMmsg& message,
                    [[maybe_unused]] SDL_Window* window) {
#if defined(RUNELOOM_HAVE_X11) && defined(SDL_VIDEO_DRIVER_X11)
  if (message.subsystem != SDL_SYSWM_X11 || message.msg.x11.event.type != DestroyNotify)
    return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  return SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11 &&
         info.info.x11.window == message.msg.x11.event.xdestroywindow.window;
#else
  return false;
#endif
}

// The window events after which the window needs its whole picture: it was exposed, or its
// size and so the picture's place or scale changed. Focus and pointer crossings need nothing.
bool NeedsWholePicture(Uint8 windowEvent) {
  switch (windowEvent) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
      return true;
    default:
      return false;
  }
}

bool IsAltEnter(const SDL_KeyboardEvent& key) {
  const bool enter =
      key.keysym.scancode == SDL_SCANCODE_RETURN || key.keysym.scancode == SDL_SCANCODE_KP_ENTER;
  return enter && (key.keysym.mod & KMOD_ALT) != 0 &&
         (key.keysym.mod & (KMOD_CTRL | KMOD_SHIFT)) == 0;
}

}  // namespace

// Starts SDL's video subsystem with a driver that shows something; what went wrong if not.
std::optional<std::string> VideoSubsystem::StartVideo() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return SdlError("SDL cannot start its video subsystem");
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (!driver || !ShowsNothing(driver) || (requested && std::string_view(requested) == driver))
    return std::nullopt;
  const std::string failure =
      std::string("SDL fell back to its ") + driver + " driver, which shows nothing";
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return failure;
}

VideoSubsystem::VideoSubsystem() {
  // The program's signal watch decides how a signal ends it, with 128 + its number.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Before SDL starts, so that SDL keeps this handler as the one to put back when it stops.
  LetProtocolErrorsPass();
  ChooseVideoDriver();
  // A connection to a busy X server can fail for a moment: SDL then fails, or falls back to a
  // driver that shows nothing. Tried again for a short while before giving up.
  const auto deadline = std::chrono::steady_clock::now() + kDisplayRetryTime;
  for (;;) {
    const std::optional<std::string> failure = StartVideo();
    if (!failure) break;
    const std::optional<X11Failure> x11 = IsSet("DISPLAY") ? X11ConnectionError() : std::nullopt;
    const bool retry =
        IsSet("DISPLAY") && (!x11 || x11->transient) && std::chrono::steady_clock::now() < deadline;
    if (!retry) {
      error_ =
          x11 ? "the graphical display cannot be reached: " + x11->message + " (" + *failure + ")"
              : *failure;
      return;
    }
    std::this_thread::sleep_for(kDisplayRetryPause);
  }
  started_ = true;
  EndOnLostDisplay();
}

VideoSubsystem::~VideoSubsystem() {
  if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::unique_ptr<WindowHost> WindowHost::Open(const WindowSettings& settings, std::string& error) {
  ChooseRenderDriver(settings.accelerated);
  const Size usable = UsableDesktop();
  const ScaleChoice choice = ChooseScale(settings.requestedScale, usable);
  const std::string title(kTitle);
  WindowPtr window(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    kScreen.width * choice.scale, kScreen.height * choice.scale,
                                    SDL_WINDOW_RESIZABLE));
  if (!window) {
    error = SdlError("cannot open a window");
    return nullptr;
  }
  // Window managers that honour it never make the window smaller than the screen; PictureRect
  // scales the picture down for those that do not.
  SDL_SetWindowMinimumSize(window.get(), kScreen.width, kScreen.height);
  SetIcon(window.get());
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);  // to learn of the window destroyed from outside
  std::unique_ptr<WindowPicture> picture =
      WindowPicture::Create(window.get(), settings.accelerated, error);
  if (!picture) return nullptr;
  SDL_StartTextInput();
  auto host = std::unique_ptr<WindowHost>(
      new WindowHost(std::move(window), std::move(picture), choice.scale));
  if (choice.reduced) host->scaleNote_ = window::ScaleNote(settings.requestedScale, choice, usable);
  return host;
}

WindowHost::WindowHost(WindowPtr window, std::unique_ptr<WindowPicture> picture, int scale)
    : window_(std::move(window)), picture_(std::move(picture)), scale_(scale) {}

WindowHost::~WindowHost() { SDL_StopTextInput(); }

bool WindowHost::Fullscreen() const {
  return (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
}

// Full screen on the desktop's own mode: no mode change, the picture at the largest whole scale
// in the middle (PictureRect), black around it.
void WindowHost::ToggleFullscreen() {
  SDL_SetWindowFullscreen(window_.get(), Fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  needsWhole_ = true;
}

void WindowHost::Idle(pc::IdleKind kind, std::chrono::milliseconds) {
  EndOnSignal();
  waiting_ = kind == pc::IdleKind::kWait;
  const bool delivered = TypeHeldMouse() || PumpEvents();
  Refresh();
  if (!delivered && waiting_) WaitForEvent();
  EndOnSignal();
}

// A signal caught ends the program where it waits, the normal way out (SDL's own handlers,
// which would turn it into a quit event, are off: see VideoSubsystem).
void WindowHost::EndOnSignal() {
  if (const auto code = signals::SignalWatch::CaughtExitCode()) pc::EndProgram(*code);
}

// Sleeps until an event, waking only for the blink phase changes that show: with nothing
// blinking, not at all.
bool WindowHost::WaitForEvent() {
  for (;;) {
    if (signals::SignalWatch::Caught()) return false;
    const Clock::time_point now = Clock::now();
    const auto sinceStart = std::chrono::duration_cast<std::chrono::microseconds>(now - start_);
    std::optional<std::chrono::microseconds> untilBlink;
    if (shown_) untilBlink = render::UntilNextBlinkChange(sinceStart, shown_->facts);
    SDL_Event event;
    const int got = untilBlink ? SDL_WaitEventTimeout(&event, WholeMillisecondsUntil(*untilBlink))
                               : SDL_WaitEvent(&event);
    if (got == 1) {
      const bool delivered = HandleEvent(event) || PumpEvents();
      Refresh();
      return delivered;
    }
    Refresh();
  }
}

// Events after a held mouse event stay in SDL's queue until it is typed.
bool WindowHost::PumpEvents() {
  SDL_Event event;
  while (!heldMouse_ && SDL_PollEvent(&event) == 1)
    if (HandleEvent(event)) return true;
  return false;
}

bool WindowHost::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      // The window was closed: the program ends at once. brelv.out is closed after every
      // record, so everything saved so far is on disk.
      throw pc::ProgramEnded{kClosedWindowExitCode};
    case SDL_SYSWMEVENT:
      // Destroyed by another client: closed too.
      if (DestroysWindow(*event.syswm.msg, window_.get()))
        throw pc::ProgramEnded{kClosedWindowExitCode};
      return false;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) keyboard_.ReleaseAll();
      if (NeedsWholePicture(event.window.event)) needsWhole_ = true;
      return false;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      needsWhole_ = true;  // the texture's contents may be lost
      return false;
    case SDL_KEYDOWN:
      if (IsAltEnter(event.key)) {
        if (event.key.repeat == 0) ToggleFullscreen();
        return false;
      }
      return keyboard_.Handle(event);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
      if (const std::optional<mouse::Event> mouseEvent = MouseEventOf(event))
        return TypeMouse(*mouseEvent);
      return false;
    default:
      return keyboard_.Handle(event);
  }
}

// The first button, motion with it held and the wheel, at the text cell under the pointer.
// A press or a wheel step outside the picture is nothing; a drag or a release there is off the
// grid, so that a drag that leaves the picture ends its line and a release ends the drag.
std::optional<mouse::Event> WindowHost::MouseEventOf(const SDL_Event& event) const {
  Size windowSize{};
  SDL_GetWindowSize(window_.get(), &windowSize.width, &windowSize.height);
  const Size output = picture_->OutputSize();
  const auto at = [&](mouse::Action action, int x, int y, bool offScreenCounts) {
    const std::optional<Cell> cell = CellAt(windowSize, output, x, y);
    if (cell) return std::optional<mouse::Event>(mouse::Event{action, cell->column, cell->row});
    if (!offScreenCounts) return std::optional<mouse::Event>();
    return std::optional<mouse::Event>(mouse::Event{action, kOffScreen.column, kOffScreen.row});
  };
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.button != SDL_BUTTON_LEFT) return std::nullopt;
      if (event.type == SDL_MOUSEBUTTONDOWN)
        return at(mouse::Action::kPress, event.button.x, event.button.y, false);
      return at(mouse::Action::kRelease, event.button.x, event.button.y, true);
    case SDL_MOUSEMOTION:
      if ((event.motion.state & SDL_BUTTON_LMASK) == 0) return std::nullopt;
      return at(mouse::Action::kDrag, event.motion.x, event.motion.y, true);
    case SDL_MOUSEWHEEL: {
      const int y =
          event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
      if (y == 0) return std::nullopt;
      int x = 0, pointerY = 0;
#if SDL_VERSION_ATLEAST(2, 26, 0)
      x = event.wheel.mouseX;
      pointerY = event.wheel.mouseY;
#else
      SDL_GetMouseState(&x, &pointerY);
#endif
      // One step a wheel event, as a terminal reports one a notch.
      return at(y > 0 ? mouse::Action::kWheelUp : mouse::Action::kWheelDown, x, pointerY, false);
    }
    default:
      return std::nullopt;
  }
}

// Types the event's keys while the program waits; holds it at a glance. True when it typed
// keys or was held: either way the events after it wait.
bool WindowHost::TypeMouse(const mouse::Event& event) {
  if (!waiting_) {
    heldMouse_ = event;
    return true;
  }
  return mouse_.TypeOnMachine(event) > 0;
}

bool WindowHost::TypeHeldMouse() {
  if (!waiting_ || !heldMouse_) return false;
  const mouse::Event event = *heldMouse_;
  heldMouse_.reset();
  return TypeMouse(event);
}

void WindowHost::Refresh() {
  const auto sinceStart =
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start_);
  const render::BlinkPhases phases = render::BlinkPhasesAt(sinceStart);
  const pc::DisplayGenerations generations = pc::ReadDisplayGenerations();
  const bool changed = !shown_ || generations != shown_->generations ||
                       render::BlinkChangeShows(shown_->facts, shown_->phases, phases);
  if (changed) {
    const std::vector<render::PixelRect>& rects = frame_.Update(phases);
    shown_ = ShownFrame{generations, phases, frame_.Facts()};
    ++framesDrawn_;
    if (!needsWhole_ && !rects.empty()) picture_->ShowChanged(frame_.Pixels(), rects);
  }
  if (needsWhole_) {
    picture_->ShowWhole(frame_.Pixels());
    needsWhole_ = false;
  }
}

}  // namespace window
