// The software path of WindowPicture: the window's framebuffer (SDL's window surface, shared
// memory with the X server), drawn into by the program and sent rectangle by rectangle.
#pragma once

#include <vector>

#include "window/window_picture.h"

namespace window {

class SurfacePicture final : public WindowPicture {
 public:
  explicit SurfacePicture(SDL_Window* window) : window_(window) {}

  Size OutputSize() const override;
  void ShowChanged(std::span<const render::Argb, render::kScreenPixels> frame,
                   std::span<const render::PixelRect> changed) override;
  void ShowWhole(std::span<const render::Argb, render::kScreenPixels> frame) override;

 private:
  SDL_Window* window_;
  SDL_Surface* shown_ = nullptr;  // the surface last drawn whole; SDL makes a new one on resize
  std::vector<SDL_Rect> rects_;   // the window's rectangles to update, kept to spare allocations
};

}  // namespace window
