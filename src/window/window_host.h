// The window itself: an SDL window that shows the machine's text screen, scaled by whole pixels,
// and the pc::Host that feeds the window's keyboard to the machine while the program waits.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pc/display.h"
#include "pc/host.h"
#include "render/vga_text_renderer.h"
#include "window/keyboard_translator.h"

namespace window {

inline constexpr int kLargestAutomaticScale = 3;

// The scale to open the window at: the requested one when given (above 0), else the largest
// whole scale at which the screen fits the usable desktop area, at most 3 and at least 1.
int ChooseScale(int requested, int usableWidth, int usableHeight);

// SDL's video subsystem, started for as long as the object lives.
class VideoSubsystem {
 public:
  VideoSubsystem();
  ~VideoSubsystem();
  VideoSubsystem(const VideoSubsystem&) = delete;
  VideoSubsystem& operator=(const VideoSubsystem&) = delete;

  bool Started() const { return started_; }
  const std::string& Error() const { return error_; }

 private:
  bool started_ = false;
  std::string error_;
};

class WindowHost final : public pc::Host {
 public:
  // Opens the window, titled with the program's title, at a scale chosen by ChooseScale. The
  // video subsystem must be started. Nothing, with error set, when SDL cannot open it.
  static std::unique_ptr<WindowHost> Open(int requestedScale, std::string& error);
  ~WindowHost() override;

  // Glance: handles the events that are waiting and refreshes the window. Wait: the same, then
  // sleeps in SDL_WaitEventTimeout until an event, the next blink phase change that shows, or
  // the timeout. Either returns as soon as a keystroke (or Ctrl+Break) is handed to the machine,
  // leaving later events for the next call, so the shift flags the program reads are those of
  // the moment its key was typed. Closing the window ends the program with exit code 0.
  void Idle(pc::IdleKind kind, std::chrono::milliseconds timeout) override;

  // Draws a new frame when display memory, the cursor or a blink phase that shows has changed,
  // and puts the picture in the window when it has changed or the window needs it.
  void Refresh();

  int Scale() const { return scale_; }
  SDL_Window* Window() const { return window_.get(); }
  SDL_Renderer* Renderer() const { return renderer_.get(); }
  std::span<const render::Argb, render::kScreenPixels> Frame() const {
    return std::span<const render::Argb, render::kScreenPixels>(pixels_.data(),
                                                                render::kScreenPixels);
  }
  std::uint64_t FramesDrawn() const { return framesDrawn_; }

 private:
  struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
  };
  struct RendererDeleter {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
  };
  struct TextureDeleter {
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
  };
  using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;
  using RendererPtr = std::unique_ptr<SDL_Renderer, RendererDeleter>;
  using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;
  using Clock = std::chrono::steady_clock;

  // What the window shows now, to tell whether a new frame is needed.
  struct ShownFrame {
    pc::DisplayGenerations generations;
    render::BlinkPhases phases;
    render::FrameFacts facts;
  };

  WindowHost(WindowPtr window, RendererPtr renderer, TexturePtr texture, int scale);
  bool PumpEvents();
  bool HandleEvent(const SDL_Event& event);
  bool WaitForInput(Clock::time_point deadline);
  void Present();

  WindowPtr window_;
  RendererPtr renderer_;
  TexturePtr texture_;
  int scale_;
  std::vector<render::Argb> pixels_;
  KeyboardTranslator keyboard_;
  Clock::time_point start_ = Clock::now();
  std::optional<ShownFrame> shown_;
  bool needsPresent_ = true;
  std::uint64_t framesDrawn_ = 0;
};

}  // namespace window
