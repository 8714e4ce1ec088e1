// The accelerated path of WindowPicture: SDL's renderer (OpenGL), the whole frame uploaded to a
// texture and drawn scaled each time, as a GPU draws a frame anyway.
#pragma once

#include <memory>

#include "window/window_picture.h"

namespace window {

class RendererPicture final : public WindowPicture {
 public:
  static std::unique_ptr<RendererPicture> Create(SDL_Window* window, std::string& error);

  Size OutputSize() const override;
  void ShowChanged(std::span<const render::Argb, render::kScreenPixels> frame,
                   std::span<const render::PixelRect> changed) override;
  void ShowWhole(std::span<const render::Argb, render::kScreenPixels> frame) override;

 private:
  struct RendererDeleter {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
  };
  struct TextureDeleter {
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
  };
  using RendererPtr = std::unique_ptr<SDL_Renderer, RendererDeleter>;
  using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

  RendererPicture(RendererPtr renderer, TexturePtr texture)
      : renderer_(std::move(renderer)), texture_(std::move(texture)) {}

  RendererPtr renderer_;
  TexturePtr texture_;
};

}  // namespace window
