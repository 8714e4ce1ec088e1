#include "window/surface_picture.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace window {
namespace {

constexpr Size kScreen{render::kScreenWidth, render::kScreenHeight};
constexpr int kBytesPerPixel = 4;

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Formats whose pixels are the frame's 0xAARRGGBB (the X server ignores the top byte).
bool TakesFramePixels(const SDL_Surface& surface) {
  return surface.format->format == SDL_PIXELFORMAT_ARGB8888 ||
         surface.format->format == SDL_PIXELFORMAT_RGB888;
}

// The frame as a surface, for SDL's own scaling; in the target's format where the pixels agree,
// since SDL's smooth scaling needs the same format on both sides.
SurfacePtr FrameSurface(std::span<const render::Argb, render::kScreenPixels> frame,
                        const SDL_Surface& target) {
  const Uint32 format =
      TakesFramePixels(target) ? target.format->format : Uint32{SDL_PIXELFORMAT_ARGB8888};
  return SurfacePtr(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<render::Argb*>(frame.data()),
                                                       kScreen.width, kScreen.height, 32,
                                                       kScreen.width * kBytesPerPixel, format));
}

// Copies a rectangle of the frame into the surface, each dot as scale x scale pixels.
void CopyScaled(std::span<const render::Argb, render::kScreenPixels> frame,
                const render::PixelRect& source, const Rect& picture, int scale,
                SDL_Surface& surface) {
  auto* const pixels = static_cast<std::uint8_t*>(surface.pixels);
  const int width = source.width * scale;
  for (int y = source.y; y < source.y + source.height; ++y) {
    const render::Argb* in = frame.data() + y * kScreen.width + source.x;
    auto* const firstLine =
        reinterpret_cast<render::Argb*>(
            pixels + static_cast<std::ptrdiff_t>(picture.y + y * scale) * surface.pitch) +
        picture.x + source.x * scale;
    render::Argb* out = firstLine;
    for (int x = 0; x < source.width; ++x, out += scale) std::fill_n(out, scale, in[x]);
    for (int line = 1; line < scale; ++line)
      std::memcpy(reinterpret_cast<std::uint8_t*>(firstLine) + line * surface.pitch, firstLine,
                  static_cast<std::size_t>(width) * kBytesPerPixel);
  }
}

SDL_Rect Scaled(const render::PixelRect& source, const Rect& picture, int scale) {
  return {picture.x + source.x * scale, picture.y + source.y * scale, source.width * scale,
          source.height * scale};
}

}  // namespace

Size SurfacePicture::OutputSize() const {
  Size size{};
  SDL_GetWindowSizeInPixels(window_, &size.width, &size.height);
  return size;
}

void SurfacePicture::ShowChanged(std::span<const render::Argb, render::kScreenPixels> frame,
                                 std::span<const render::PixelRect> changed) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  const Rect picture = PictureRect({surface->w, surface->h});
  // A new surface holds nothing yet; a picture scaled down smoothly mixes neighbouring cells.
  if (surface != shown_ || !IsWholeScale(picture)) {
    ShowWhole(frame);
    return;
  }
  const int scale = picture.width / kScreen.width;
  rects_.clear();
  const SurfacePtr source = TakesFramePixels(*surface) ? nullptr : FrameSurface(frame, *surface);
  for (const render::PixelRect& rect : changed) {
    SDL_Rect target = Scaled(rect, picture, scale);
    if (source) {
      SDL_Rect from{rect.x, rect.y, rect.width, rect.height};
      SDL_BlitScaled(source.get(), &from, surface, &target);
    } else {
      CopyScaled(frame, rect, picture, scale, *surface);
    }
    rects_.push_back(target);
  }
  SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
}

void SurfacePicture::ShowWhole(std::span<const render::Argb, render::kScreenPixels> frame) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) return;
  const Rect picture = PictureRect({surface->w, surface->h});
  // Black around the picture; nothing to clear when it fills the window, as it mostly does.
  if (picture != Rect{0, 0, surface->w, surface->h})
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  if (IsWholeScale(picture) && TakesFramePixels(*surface)) {
    CopyScaled(frame, {0, 0, kScreen.width, kScreen.height}, picture, picture.width / kScreen.width,
               *surface);
  } else {
    const SurfacePtr source = FrameSurface(frame, *surface);
    SDL_Rect target{picture.x, picture.y, picture.width, picture.height};
    // Scaled down, smoothly, so that every dot still counts.
    if (source && (IsWholeScale(picture) || source->format->format != surface->format->format ||
                   SDL_SoftStretchLinear(source.get(), nullptr, surface, &target) != 0))
      SDL_BlitScaled(source.get(), nullptr, surface, &target);
  }
  SDL_UpdateWindowSurface(window_);
  shown_ = surface;
}

}  // namespace window
