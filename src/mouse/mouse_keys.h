// The mouse on the editor's screen, done with the keys the program already knows: a click on
// the edit grid moves the grid cursor there (arrows) and flips the pixel (Space); dragging with
// the button held paints every pixel passed to the state the first click gave; the wheel steps
// the active code ("=" up, "-" down). Every mouse action is thus one the keyboard can do, and
// the program is unchanged. The grid's state is read from the screen cells. Pure logic over
// text-cell coordinates, shared by the front ends: each keeps one Translator for the run and
// types its keys with pc::QueueKeystroke without Shift (so that the wheel steps by one).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "pc/display.h"
#include "pc/glyph.h"

namespace mouse {

enum class Action {
  kPress,    // the (first) button went down
  kDrag,     // moved with it held
  kRelease,  // it came up
  kWheelUp,
  kWheelDown,
};

struct Event {
  Action action;
  int column;  // the text cell under the pointer, 0-based from the screen's top left
  int row;
};

// The edit grid as the editor draws it (src/editor/screen_places.h, glyph_grid.cpp): a pixel
// for each of the glyph's 8 x 16, two text cells wide; a lit pixel has a light grey background,
// the grid cursor is the mark on the pixel's cells.
inline constexpr int kGridColumns = pc::kGlyphWidth;
inline constexpr int kGridRows = pc::kGlyphHeight;

// A pixel of the edit grid, 1-based as the editor counts them.
struct GridPixel {
  int column;
  int row;
  friend bool operator==(const GridPixel&, const GridPixel&) = default;
};

// The grid's pixel under a text cell; nothing outside the grid.
std::optional<GridPixel> PixelAt(int column, int row);
// Whether a pixel is lit on this screen, and where the grid cursor mark stands.
bool PixelLit(const pc::DisplayScreen& screen, GridPixel pixel);
std::optional<GridPixel> GridCursor(const pc::DisplayScreen& screen);

// What the program shows that the translation needs.
struct ScreenView {
  const pc::DisplayScreen& cells;
  // The program shows its text cursor only while a line is being typed (the comment prompt):
  // keys would go into the text, so the mouse does nothing then.
  bool textCursorVisible;
  // Keys typed before and not yet taken by the program: the cells do not show their effect, and
  // the translation carries on from the grid as its own keys leave it.
  bool keysPending;
};

class Translator {
 public:
  // The BIOS key codes (pc/key_codes.h) to type for one event, in order.
  std::vector<std::uint16_t> Translate(const Event& event, const ScreenView& screen);
  // Translates the event against the machine's screen, cursor and keyboard as they are now and
  // types the keys into the keyboard, without Shift ("-" and "=" step by one); how many.
  std::size_t TypeOnMachine(const Event& event);

 private:
  // The grid as the keys typed so far leave it: read from the cells while they are current,
  // else carried on from the keys this translator typed.
  struct Grid {
    GridPixel cursor;
    std::array<std::array<bool, kGridColumns>, kGridRows> lit;  // [row - 1][column - 1]
  };

  void CatchUp(const ScreenView& screen);
  void Press(GridPixel pixel, std::vector<std::uint16_t>& keys);
  void PaintTo(GridPixel pixel, std::vector<std::uint16_t>& keys);
  void Visit(GridPixel pixel, std::vector<std::uint16_t>& keys);
  bool Lit(GridPixel pixel) const;
  void Flip(GridPixel pixel);

  std::optional<Grid> grid_;
  std::optional<bool> paintState_;      // while the button is held after a click on the grid
  std::optional<GridPixel> lastPixel_;  // where the drag last was on the grid
};

}  // namespace mouse
