// How the frame gets into the window. The software path (the default) scales the changed cells
// into the window's own framebuffer and sends the display only their rectangles: a key that
// flips a pixel in the editor sends a few dozen cells, not the whole 1440 x 800 picture. The
// accelerated path hands the whole frame to SDL's renderer (OpenGL) as a texture each time.
#pragma once

#include <SDL.h>

#include <memory>
#include <span>
#include <string>

#include "render/tracked_frame.h"
#include "window/window_geometry.h"

namespace window {

class WindowPicture {
 public:
  // The picture for the software path, or for SDL's accelerated renderer; nothing, with error
  // set, when SDL cannot draw in the window.
  static std::unique_ptr<WindowPicture> Create(SDL_Window* window, bool accelerated,
                                               std::string& error);
  virtual ~WindowPicture() = default;

  // The size of the area drawn into, in its pixels: the window's size, or larger on a
  // high-density display.
  virtual Size OutputSize() const = 0;
  // Puts the changed rectangles of the frame in the window at its scale (PictureRect).
  virtual void ShowChanged(std::span<const render::Argb, render::kScreenPixels> frame,
                           std::span<const render::PixelRect> changed) = 0;
  // Puts the whole frame in the window, black around it: after an expose, a resize, a change of
  // scale or full screen.
  virtual void ShowWhole(std::span<const render::Argb, render::kScreenPixels> frame) = 0;
};

}  // namespace window
