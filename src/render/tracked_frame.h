// The picture kept up to date cell by cell: each update redraws only the cells whose look
// changed since the last one and says which rectangles of the picture those are, so a front end
// sends its display only the pixels that changed. A key that flips a pixel in the editor changes
// a few dozen cells; a blink phase change, only the blinking cells and the cursor's.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "render/vga_text_renderer.h"

namespace render {

// A rectangle of the 720 x 400 picture, in its pixels.
struct PixelRect {
  int x, y, width, height;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

class TrackedFrame {
 public:
  TrackedFrame();

  // Brings the picture up to date with the display in these phases: draws the cells whose look
  // changed (all of them the first time and after Invalidate) and returns their rectangles, one
  // for each run of adjacent changed cells in a row, top to bottom. Empty when nothing changed.
  const std::vector<PixelRect>& Update(const BlinkPhases& phases);
  // The next update draws every cell.
  void Invalidate() { drawn_ = false; }

  const FrameFacts& Facts() const { return facts_; }
  std::span<const Argb, kScreenPixels> Pixels() const {
    return std::span<const Argb, kScreenPixels>(pixels_.data(), kScreenPixels);
  }

 private:
  std::vector<Argb> pixels_;
  std::unique_ptr<ScreenLooks> shown_;  // the looks drawn
  std::unique_ptr<ScreenLooks> now_;    // read at each update, kept to spare an allocation
  std::vector<PixelRect> changed_;
  FrameFacts facts_;
  bool drawn_ = false;
};

}  // namespace render
