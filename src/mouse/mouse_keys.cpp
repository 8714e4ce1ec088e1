/*
 * Turns mouse events, given as text cells, into the editor's own key codes by keeping a model of
 * the edit grid. On a press, CatchUp rebuilds grid_ from the screen cells unless earlier keys are
 * still pending, and Press fixes paintState_. Drags and the release go through PaintTo, which
 * walks LineAfter's pixels into Visit. Visit types arrows and Space and applies them to grid_, so
 * events that arrive before the program redraws still start from the right cursor and pixels.
 */
#include "mouse/mouse_keys.h"

#include <algorithm>
#include <cstdlib>

#include "editor/screen_places.h"
#include "pc/bios_keyboard.h"
#include "pc/key_codes.h"
#include "pc/text_attribute.h"

namespace mouse {
namespace {

// The layout counts from 1, the display's cells from 0.
constexpr int kFirstGridRow = layout::kGridTop - 1;      // pixel row 1
constexpr int kFirstGridColumn = layout::kGridLeft - 1;  // pixel column 1's left cell
// Pixel column c starts at cell kFirstGridColumn + 2 × (c - 1); with the grid at cell column 1, as
// the tests place it, pixel 3 covers cells 5 and 6.
constexpr int kCellsPerPixel = 2;

// Only a pixel's left cell is read, for both its mark and its colour; nothing here bounds the
// index, so the pixel must lie inside the grid.
const pc::DisplayCell& LeftCellOf(const pc::DisplayScreen& screen, GridPixel pixel) {
  const int row = kFirstGridRow + pixel.row - 1;
  const int column = kFirstGridColumn + (pixel.column - 1) * kCellsPerPixel;
  return screen[static_cast<std::size_t>(row * pc::kDisplayColumns + column)];
}

std::uint16_t CodeOf(pc::PcKey key) { return pc::PlainKeyCode(key); }

void Repeat(pc::PcKey key, int count, std::vector<std::uint16_t>& keys) {
  keys.insert(keys.end(), static_cast<std::size_t>(count), CodeOf(key));
}

// The pixels of a straight line from one pixel to another, the first left out, each next to
// the one before (diagonally too): those a drag passed between two reports.
std::vector<GridPixel> LineAfter(GridPixel from, GridPixel to) {
  std::vector<GridPixel> line;
  // Taking the larger distance makes each step move at most one pixel per axis, and the last step
  // lands exactly on to; when from equals to there are no steps, so the division by steps never
  // runs.
  const int steps = std::max(std::abs(to.column - from.column), std::abs(to.row - from.row));
  for (int step = 1; step <= steps; ++step) {
    // Rounded to the nearest pixel, half away from the start.
    const auto along = [&](int a, int b) {
      // twice is twice the exact offset scaled by steps, so (twice + steps) / (2 × steps) rounds
      // it: from (1,1) to (4,1) steps is 3, and step 1 gives (6 + 3) / 6 = 1, column 2, then 3 and
      // 4.
      const int twice = 2 * (b - a) * step;
      const int rounded =
          twice >= 0 ? (twice + steps) / (2 * steps) : -((-twice + steps) / (2 * steps));
      return a + rounded;
    };
    line.push_back({along(from.column, to.column), along(from.row, to.row)});
  }
  return line;
}

}  // namespace

std::optional<GridPixel> PixelAt(int column, int row) {
  const int pixelRow = row - kFirstGridRow + 1;
  const int offset = column - kFirstGridColumn;
  // The offset is tested before dividing because integer division truncates toward zero: an offset
  // of -1 would otherwise land in pixel column 1.
  if (offset < 0 || pixelRow < 1 || pixelRow > kGridRows) return std::nullopt;
  const int pixelColumn = offset / kCellsPerPixel + 1;
  if (pixelColumn > kGridColumns) return std::nullopt;
  return GridPixel{pixelColumn, pixelRow};
}

bool PixelLit(const pc::DisplayScreen& screen, GridPixel pixel) {
  const std::uint8_t attribute = LeftCellOf(screen, pixel).attribute;
  return pc::BackgroundOf(attribute) == colour::kLightGrey;
}

std::optional<GridPixel> GridCursor(const pc::DisplayScreen& screen) {
  for (int row = 1; row <= kGridRows; ++row)
    for (int column = 1; column <= kGridColumns; ++column)
      if (LeftCellOf(screen, {column, row}).character == layout::kGridCursorMark)
        return GridPixel{column, row};
  return std::nullopt;
}

std::vector<std::uint16_t> Translator::Translate(const Event& event, const ScreenView& screen) {
  std::vector<std::uint16_t> keys;
  // Even the wheel types nothing then, and any gesture in progress ends; grid_ is kept.
  if (screen.textCursorVisible) {
    paintState_.reset();
    lastPixel_.reset();
    return keys;
  }
  const std::optional<GridPixel> pixel = PixelAt(event.column, event.row);
  switch (event.action) {
    case Action::kWheelUp:
      keys.push_back(CodeOf(pc::PcKey::kEquals));
      break;
    case Action::kWheelDown:
      keys.push_back(CodeOf(pc::PcKey::kMinus));
      break;
    case Action::kPress:
      // Only Press sets paintState_, so a press off the grid, or on a screen without it, leaves
      // the following drags typing nothing.
      paintState_.reset();
      lastPixel_.reset();
      CatchUp(screen);
      if (pixel && grid_) Press(*pixel, keys);
      break;
    case Action::kDrag:
    case Action::kRelease:
      if (paintState_) {
        CatchUp(screen);
        if (!pixel) {
          lastPixel_.reset();  // left the grid: a way back in starts afresh where it enters
        } else if (grid_) {
          PaintTo(*pixel, keys);
        }
      }
      if (event.action == Action::kRelease) {
        paintState_.reset();
        lastPixel_.reset();
      }
      break;
  }
  return keys;
}

void Translator::CatchUp(const ScreenView& screen) {
  // Pending keys are not yet shown in the cells, so the carried grid_ stays; when there is no
  // grid_ yet, the cells are read anyway.
  if (screen.keysPending && grid_) return;
  const std::optional<GridPixel> cursor = GridCursor(screen.cells);
  if (!cursor) {
    grid_.reset();  // not the editor's screen
    return;
  }
  Grid grid{*cursor, {}};
  for (int row = 1; row <= kGridRows; ++row)
    for (int column = 1; column <= kGridColumns; ++column)
      grid.lit[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] =
          PixelLit(screen.cells, {column, row});
  grid_ = grid;
}

void Translator::Press(GridPixel pixel, std::vector<std::uint16_t>& keys) {
  // The click always flips its pixel, and the drag then brings every pixel it passes to that same
  // state.
  paintState_ = !Lit(pixel);
  Visit(pixel, keys);
  lastPixel_ = pixel;
}

void Translator::PaintTo(GridPixel pixel, std::vector<std::uint16_t>& keys) {
  if (!lastPixel_) {
    Visit(pixel, keys);
  } else {
    for (const GridPixel& passed : LineAfter(*lastPixel_, pixel)) Visit(passed, keys);
  }
  lastPixel_ = pixel;
}

// Moves the grid cursor to the pixel and flips it when it is not in the paint state.
void Translator::Visit(GridPixel pixel, std::vector<std::uint16_t>& keys) {
  GridPixel& cursor = grid_->cursor;
  const int across = pixel.column - cursor.column;
  const int down = pixel.row - cursor.row;
  // Horizontal arrows come before vertical ones: from (5,1) to (2,3) this types Left three times,
  // then Down twice.
  Repeat(across > 0 ? pc::PcKey::kRight : pc::PcKey::kLeft, std::abs(across), keys);
  Repeat(down > 0 ? pc::PcKey::kDown : pc::PcKey::kUp, std::abs(down), keys);
  cursor = pixel;
  // A pixel already in the paint state gets no Space, so a drag passes over it unchanged.
  if (Lit(pixel) == *paintState_) return;
  keys.push_back(CodeOf(pc::PcKey::kSpace));
  Flip(pixel);
}

bool Translator::Lit(GridPixel pixel) const {
  return grid_
      ->lit[static_cast<std::size_t>(pixel.row - 1)][static_cast<std::size_t>(pixel.column - 1)];
}

void Translator::Flip(GridPixel pixel) {
  bool& lit = grid_->lit[static_cast<std::size_t>(pixel.row - 1)]
                        [static_cast<std::size_t>(pixel.column - 1)];
  lit = !lit;
}

std::size_t Translator::TypeOnMachine(const Event& event) {
  constexpr std::uint8_t kNoShift = 0;
  // Everything is read before these keys are queued, so keysPending counts only keys queued before
  // this event.
  const pc::DisplayScreen cells = pc::ReadDisplayScreen();
  const std::vector<std::uint16_t> keys =
      Translate(event, {cells, pc::ReadDisplayCursor().visible, pc::PendingKeystrokes() > 0});
  for (const std::uint16_t code : keys) pc::QueueKeystroke(code, kNoShift);
  return keys.size();
}

}  // namespace mouse
