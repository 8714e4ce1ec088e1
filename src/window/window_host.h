// The window itself: an SDL window that shows the machine's text screen, scaled by whole pixels,
// and the pc::Host that feeds the window's keyboard to the machine while the program waits.
//
// By default it draws into the window's own framebuffer, only the cells that changed (see
// WindowPicture): the frame is computed by the program anyway, and the accelerated renderer
// would load an OpenGL driver (about 90 MB, and most of the time spent per key) only to copy and
// scale it.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "mouse/mouse_keys.h"
#include "pc/display.h"
#include "pc/host.h"
#include "render/tracked_frame.h"
#include "render/vga_text_renderer.h"
#include "window/keyboard_translator.h"
#include "window/window_geometry.h"
#include "window/window_picture.h"

namespace window {

// How the window is opened.
struct WindowSettings {
  int requestedScale = 0;    // 0: ChooseScale picks
  bool accelerated = false;  // SDL's accelerated renderer (OpenGL) instead of the software one
};

// SDL's video subsystem, started for as long as the object lives. With only an X display named
// (no WAYLAND_DISPLAY) and no driver asked for, SDL is told to use X11 alone: otherwise, when the
// X display cannot be reached, its Wayland probe has libwayland complain about XDG_RUNTIME_DIR.
class VideoSubsystem {
 public:
  VideoSubsystem();
  ~VideoSubsystem();
  VideoSubsystem(const VideoSubsystem&) = delete;
  VideoSubsystem& operator=(const VideoSubsystem&) = delete;

  bool Started() const { return started_; }
  const std::string& Error() const { return error_; }

 private:
  static std::optional<std::string> StartVideo();

  bool started_ = false;
  std::string error_;
};

class WindowHost final : public pc::Host {
 public:
  // Opens the window, titled with the program's title, at a scale chosen by ChooseScale, with
  // the font's icon. The video subsystem must be started. Nothing, with error set, when SDL
  // cannot open it.
  static std::unique_ptr<WindowHost> Open(const WindowSettings& settings, std::string& error);
  ~WindowHost() override;

  // Glance: handles the events that are waiting and refreshes the window. Wait: the same, then
  // sleeps in SDL's wait until an event arrives, redrawing at each blink phase change that
  // shows. The program's timeout is only its polling bound: an idle window sleeps past it, since
  // SDL wakes it for everything the program needs (input, window events, and events pushed from
  // other threads, as the signal watch's waker does); so a window with nothing blinking does
  // not wake at all until something happens. Either returns as soon as a
  // keystroke (or Ctrl+Break) is handed to the machine, leaving later events for the next call,
  // so the shift flags the program reads are those of the moment its key was typed. Closing the
  // window ends the program with exit code 0; Alt+Enter toggles full screen.
  //
  // The mouse types keys too (mouse::Translator, as in the terminal), reading the grid from the
  // screen: so only while the program waits for a key, with the screen showing every key
  // typed before. A mouse event met at a glance, when the program looks at the keyboard amid
  // its output (the comment prompt's flush, say), is held with everything after it until the
  // program waits.
  void Idle(pc::IdleKind kind, std::chrono::milliseconds timeout) override;

  // Draws the cells that changed when display memory, the cursor or a blink phase that shows
  // has changed, and puts them in the window; the whole picture when the window needs it.
  void Refresh();

  int Scale() const { return scale_; }
  // The requested scale did not fit the display: the note saying which one is used instead.
  const std::optional<std::string>& ScaleNote() const { return scaleNote_; }
  bool Fullscreen() const;
  void ToggleFullscreen();
  SDL_Window* Window() const { return window_.get(); }
  std::span<const render::Argb, render::kScreenPixels> Frame() const { return frame_.Pixels(); }
  std::uint64_t FramesDrawn() const { return framesDrawn_; }

 private:
  struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
  };
  using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;
  using Clock = std::chrono::steady_clock;

  // What the window shows now, to tell whether a new frame is needed.
  struct ShownFrame {
    pc::DisplayGenerations generations;
    render::BlinkPhases phases;
    render::FrameFacts facts;
  };

  WindowHost(WindowPtr window, std::unique_ptr<WindowPicture> picture, int scale);
  static void EndOnSignal();
  bool PumpEvents();
  bool HandleEvent(const SDL_Event& event);
  std::optional<mouse::Event> MouseEventOf(const SDL_Event& event) const;
  bool TypeMouse(const mouse::Event& event);
  bool TypeHeldMouse();
  bool WaitForEvent();

  WindowPtr window_;
  std::unique_ptr<WindowPicture> picture_;
  int scale_;
  std::optional<std::string> scaleNote_;
  render::TrackedFrame frame_;
  KeyboardTranslator keyboard_;
  mouse::Translator mouse_;
  std::optional<mouse::Event> heldMouse_;  // met at a glance, typed when the program waits
  bool waiting_ = false;                   // the program waits for a key, not only glances
  Clock::time_point start_ = Clock::now();
  std::optional<ShownFrame> shown_;
  bool needsWhole_ = true;  // the window needs the whole picture again
  std::uint64_t framesDrawn_ = 0;
};

}  // namespace window
