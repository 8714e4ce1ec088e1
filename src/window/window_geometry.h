// Where the window puts the 720 x 400 picture, and how large it opens: pure arithmetic, so that
// it is tested without a display.
#pragma once

#include <optional>
#include <string>

namespace window {

inline constexpr int kLargestAutomaticScale = 3;

struct Size {
  int width;
  int height;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  int x, y, width, height;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct ScaleChoice {
  int scale;
  bool reduced;  // the requested scale does not fit the display and was brought down
};

// The scale to open the window at: the requested one (above 0) when the screen fits the usable
// desktop area at it, else the largest whole scale at which it fits, at least 1; without a
// request, that largest one but at most kLargestAutomaticScale.
ScaleChoice ChooseScale(int requested, Size usable);

// The note on stderr when the requested scale was reduced.
std::string ScaleNote(int requested, ScaleChoice chosen, Size usable);

// Where the picture goes in an output area of this size, in the area's pixels: the largest
// whole-number scale that fits, centred, the rest black (a maximised or full-screen window).
// An area smaller than the picture (a window manager that ignores the minimum size) gets the
// whole picture scaled down smoothly, its proportions kept: never a cropped screen.
Rect PictureRect(Size area);

// Whether a picture of this size is the screen at a whole-number scale (drawn with the nearest
// source pixel) rather than scaled down (drawn smoothed).
bool IsWholeScale(Rect picture);

// A text cell of the screen, 0-based from its top left.
struct Cell {
  int column;
  int row;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// The text cell under a point of a window of this size, given in the window's coordinates, whose
// picture is drawn into an output area of that size (PictureRect): the same size on most
// displays, larger on a high-density one. Nothing outside the picture.
std::optional<Cell> CellAt(Size window, Size output, int x, int y);

}  // namespace window
