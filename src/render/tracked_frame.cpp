/*
 * Keeps a picture in step with display memory by redrawing only the cells whose look differs from
 * the look drawn last. Update reads the fresh looks into now_, draws the differing cells into
 * pixels_ and gathers each row's runs of them as rectangles. It then swaps the two look arrays so
 * the new looks become the drawn ones.
 */
#include "render/tracked_frame.h"

namespace render {

TrackedFrame::TrackedFrame()
    : pixels_(kScreenPixels),
      shown_(std::make_unique<ScreenLooks>()),
      now_(std::make_unique<ScreenLooks>()) {}

const std::vector<PixelRect>& TrackedFrame::Update(const BlinkPhases& phases) {
  facts_ = ReadScreenLooks(phases, *now_);
  const std::span<Argb, kScreenPixels> pixels(pixels_.data(), kScreenPixels);
  changed_.clear();
  for (int row = 0; row < pc::kDisplayRows; ++row) {
    int runStart = -1;  // the first column of the run of changed cells being gathered
    // The loop runs one column past the row, and that extra step counts as unchanged, so a run
    // that reaches the last column is still closed.
    for (int column = 0; column <= pc::kDisplayColumns; ++column) {
      // On the extra column this index is the next row's first cell, or past the array on the last
      // row, but the short-circuit below keeps it from being read.
      const int index = row * pc::kDisplayColumns + column;
      const bool changed =
          column < pc::kDisplayColumns && (!drawn_ || (*now_)[index] != (*shown_)[index]);
      if (changed) {
        DrawCell(column, row, (*now_)[index], pixels);
        if (runStart < 0) runStart = column;
      } else if (runStart >= 0) {
        changed_.push_back({runStart * kCellWidth, row * kCellHeight,
                            (column - runStart) * kCellWidth, kCellHeight});
        runStart = -1;
      }
    }
  }
  // After the swap, now_ holds the stale looks, and the next ReadScreenLooks overwrites them in
  // full.
  std::swap(shown_, now_);
  drawn_ = true;
  return changed_;
}

}  // namespace render
