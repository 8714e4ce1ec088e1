#include "window/renderer_picture.h"

namespace window {
namespace {

constexpr Size kScreen{render::kScreenWidth, render::kScreenHeight};
constexpr int kBytesPerPixel = 4;
constexpr Uint8 kBorderGrey = 0x00;  // the black around the picture when the window is larger
constexpr Uint8 kOpaque = 0xFF;

std::string SdlError(const char* what) { return std::string(what) + ": " + SDL_GetError(); }

}  // namespace

std::unique_ptr<RendererPicture> RendererPicture::Create(SDL_Window* window, std::string& error) {
  RendererPtr renderer(SDL_CreateRenderer(window, -1, 0));
  if (!renderer) {
    error = SdlError("cannot draw in the window");
    return nullptr;
  }
  TexturePtr texture(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, kScreen.width, kScreen.height));
  if (!texture) {
    error = SdlError("cannot create the screen texture");
    return nullptr;
  }
  return std::unique_ptr<RendererPicture>(
      new RendererPicture(std::move(renderer), std::move(texture)));
}

Size RendererPicture::OutputSize() const {
  Size output{};
  if (SDL_GetRendererOutputSize(renderer_.get(), &output.width, &output.height) != 0)
    return kScreen;
  return output;
}

void RendererPicture::ShowChanged(std::span<const render::Argb, render::kScreenPixels> frame,
                                  std::span<const render::PixelRect>) {
  ShowWhole(frame);
}

// The picture at a whole scale with the nearest source pixel, or, in a window smaller than the
// screen, scaled down smoothly so that every dot still counts.
void RendererPicture::ShowWhole(std::span<const render::Argb, render::kScreenPixels> frame) {
  // Uploaded whole each time: the texture's contents are lost when the device resets.
  SDL_UpdateTexture(texture_.get(), nullptr, frame.data(), kScreen.width * kBytesPerPixel);
  const Size output = OutputSize();
  const Rect picture = PictureRect(output);
  SDL_SetTextureScaleMode(texture_.get(),
                          IsWholeScale(picture) ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  const SDL_Rect target{picture.x, picture.y, picture.width, picture.height};
  // Black around the picture; nothing to clear when it fills the window, as it mostly does.
  if (picture != Rect{0, 0, output.width, output.height}) {
    SDL_SetRenderDrawColor(renderer_.get(), kBorderGrey, kBorderGrey, kBorderGrey, kOpaque);
    SDL_RenderClear(renderer_.get());
  }
  SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &target);
  SDL_RenderPresent(renderer_.get());
}

}  // namespace window
