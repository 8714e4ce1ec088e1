#include "fontbuild/pixel_outlines.h"

#include <array>

namespace fontbuild {
namespace {

constexpr int kWidth = 8;

// The four directions in clockwise order, so that (d + 1) % 4 turns right.
enum Direction { kUp, kRight, kDown, kLeft };
constexpr std::array<GridPoint, 4> kStep{{{0, 1}, {1, 0}, {0, -1}, {-1, 0}}};

// Each grid corner starts at most two boundary edges (two when lit pixels touch diagonally).
class EdgeGrid {
 public:
  explicit EdgeGrid(int height) : edges_(static_cast<std::size_t>((kWidth + 1) * (height + 1))) {}

  void Add(GridPoint from, Direction direction) {
    Slot& slot = edges_[Index(from)];
    slot.direction[slot.count++] = direction;
  }

  // Takes the edge leaving at, the one turning most to the right from the way we came: lit
  // pixels that touch at a corner stay apart.
  bool Take(GridPoint at, Direction came, Direction& taken) {
    Slot& slot = edges_[Index(at)];
    if (slot.count == 0) return false;
    const auto rank = [came](Direction d) {
      const int turn = (d - came + 4) % 4;  // 1 right, 0 ahead, 3 left
      return turn == 1 ? 0 : turn == 0 ? 1 : 2;
    };
    int best = 0;
    for (int i = 1; i < slot.count; ++i) {
      if (rank(slot.direction[i]) < rank(slot.direction[best])) best = i;
    }
    taken = slot.direction[best];
    slot.direction[best] = slot.direction[--slot.count];
    return true;
  }

  // Any corner that still starts an edge: the lowest, then the leftmost. Edges are only ever
  // taken, so the search goes on from where it last stopped.
  bool AnyStart(GridPoint& at) {
    for (; next_ < edges_.size(); ++next_) {
      if (edges_[next_].count > 0) {
        at = {static_cast<int>(next_) % (kWidth + 1), static_cast<int>(next_) / (kWidth + 1)};
        return true;
      }
    }
    return false;
  }

 private:
  struct Slot {
    std::array<Direction, 2> direction{};
    int count = 0;
  };
  std::size_t Index(GridPoint p) const {
    return static_cast<std::size_t>(p.y * (kWidth + 1) + p.x);
  }
  std::vector<Slot> edges_;
  std::size_t next_ = 0;
};

// Whether the pixel whose lower left corner is (x, y) is lit; outside the cell nothing is.
bool Lit(std::span<const std::uint8_t> rows, int x, int y) {
  const int height = static_cast<int>(rows.size());
  if (x < 0 || x >= kWidth || y < 0 || y >= height) return false;
  return (rows[static_cast<std::size_t>(height - 1 - y)] >> (kWidth - 1 - x) & 1) != 0;
}

}  // namespace

std::vector<Contour> PixelContours(std::span<const std::uint8_t> rows) {
  const int height = static_cast<int>(rows.size());
  EdgeGrid edges(height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (!Lit(rows, x, y)) continue;
      // Clockwise around the pixel, each side only where the neighbour there is dark.
      if (!Lit(rows, x - 1, y)) edges.Add({x, y}, kUp);
      if (!Lit(rows, x, y + 1)) edges.Add({x, y + 1}, kRight);
      if (!Lit(rows, x + 1, y)) edges.Add({x + 1, y + 1}, kDown);
      if (!Lit(rows, x, y - 1)) edges.Add({x + 1, y}, kLeft);
    }
  }
  std::vector<Contour> contours;
  GridPoint start;
  while (edges.AnyStart(start)) {
    // Only the corners are kept: the points where the way turns.
    Contour& corners = contours.emplace_back();
    GridPoint at = start;
    // The lowest corner with an edge starts only one, so the way in does not matter there.
    Direction way = kUp, first = kUp, last = kUp;
    for (bool begun = false; edges.Take(at, way, way); begun = true) {
      if (!begun) first = way;
      if (!begun || way != last) corners.push_back(at);
      last = way;
      at = {at.x + kStep[way].x, at.y + kStep[way].y};
      if (at == start) break;
    }
    // The start is a corner unless the loop comes back the way it left.
    if (last == first) corners.erase(corners.begin());
  }
  return contours;
}

}  // namespace fontbuild
