/*
 * Works out the window's scale, where the 720 x 400 picture sits in an output area and which text
 * cell a pointer position falls on, using only integer arithmetic on sizes. ChooseScale and
 * PictureRect share LargestFittingScale, so the window opens at a scale that PictureRect then
 * reproduces, centred. CellAt reuses PictureRect, so hit-testing always matches where the picture
 * was drawn.
 */
#include "window/window_geometry.h"

#include <algorithm>

#include "pc/display.h"
#include "render/vga_text_renderer.h"

namespace window {
namespace {

constexpr Size kScreen{render::kScreenWidth, render::kScreenHeight};

int LargestFittingScale(Size area) {
  // The floor of 1 keeps areas smaller than the screen at scale 1, which PictureRect scales down
  // separately.
  return std::max(1, std::min(area.width / kScreen.width, area.height / kScreen.height));
}

// Integer halving leaves an odd spare pixel on the right or bottom: 1439 - 720 gives x 359.
Rect Centred(Size area, Size picture) {
  return {(area.width - picture.width) / 2, (area.height - picture.height) / 2, picture.width,
          picture.height};
}

}  // namespace

ScaleChoice ChooseScale(int requested, Size usable) {
  const int fitting = LargestFittingScale(usable);
  // No request: on 1920 x 1050, 1050 / 400 fits 2, under the cap, so 2 and not reduced.
  if (requested <= 0) return {std::min(fitting, kLargestAutomaticScale), false};
  if (requested > fitting) return {fitting, true};
  return {requested, false};
}

std::string ScaleNote(int requested, ScaleChoice chosen, Size usable) {
  return "--scale " + std::to_string(requested) + " does not fit the display (" +
         std::to_string(usable.width) + " x " + std::to_string(usable.height) + " usable); using " +
         std::to_string(chosen.scale);
}

Rect PictureRect(Size area) {
  if (area.width >= kScreen.width && area.height >= kScreen.height) {
    const int scale = LargestFittingScale(area);
    return Centred(area, {kScreen.width * scale, kScreen.height * scale});
  }
  // Scaled down: the side that limits gets the whole area, the other keeps the proportions.
  if (area.width * kScreen.height <= area.height * kScreen.width) {
    const int height = std::max(1, area.width * kScreen.height / kScreen.width);
    return Centred(area, {std::max(1, area.width), height});
  }
  // Height limits here: 720 x 300 gives width 300 * 720 / 400 = 540, centred at x 90.
  const int width = std::max(1, area.height * kScreen.width / kScreen.height);
  return Centred(area, {width, std::max(1, area.height)});
}

bool IsWholeScale(Rect picture) {
  // The last test keeps an empty picture from counting as whole scale 0.
  return picture.width % kScreen.width == 0 && picture.height % kScreen.height == 0 &&
         picture.width / kScreen.width == picture.height / kScreen.height && picture.width > 0;
}

std::optional<Cell> CellAt(Size window, Size output, int x, int y) {
  if (window.width <= 0 || window.height <= 0 || x < 0 || y < 0) return std::nullopt;
  const Rect picture = PictureRect(output);
  // Window coordinates are first stretched to output pixels (doubled on a high-density display),
  // then made relative to the picture.
  const int outputX = x * output.width / window.width - picture.x;
  const int outputY = y * output.height / window.height - picture.y;
  if (outputX < 0 || outputX >= picture.width || outputY < 0 || outputY >= picture.height)
    return std::nullopt;
  return Cell{outputX * pc::kDisplayColumns / picture.width,
              outputY * pc::kDisplayRows / picture.height};
}

}  // namespace window
