/*
 * Chooses how frames reach the window: the software surface path when acceleration is off,
 * otherwise SDL's renderer, whose creation may fail and report through error.
 */
#include "window/window_picture.h"

#include "window/renderer_picture.h"
#include "window/surface_picture.h"

namespace window {

std::unique_ptr<WindowPicture> WindowPicture::Create(SDL_Window* window, bool accelerated,
                                                     std::string& error) {
  if (!accelerated) return std::make_unique<SurfacePicture>(window);
  return RendererPicture::Create(window, error);
}

}  // namespace window
