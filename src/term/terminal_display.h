// The emulated text screen drawn into the terminal through ncurses: each cell at the same place
// from the top left, only the cells that changed since the last drawing, the hardware cursor
// with its shape, and a notice instead while the terminal is smaller than the screen. Needs
// ncurses started on the terminal (curses_session.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "pc/display.h"
#include "pc/font_file.h"
#include "term/cell_style.h"
#include "term/glyph_text.h"

namespace terminal {

class TerminalDisplay {
 public:
  TerminalDisplay(const pc::FontBitmap& standardFont, bool unicode);

  // Draws what changed on the emulated screen since the last call and flushes it to the
  // terminal; does nothing when nothing changed.
  void Refresh();
  // After the terminal's size changed: everything is drawn afresh at the next refresh.
  void Invalidate();

 private:
  struct DrawnCell {
    std::uint8_t shownCode;
    std::uint8_t attribute;
    friend bool operator==(const DrawnCell&, const DrawnCell&) = default;
  };

  bool FitsTerminal() const;
  void DrawNotice();
  void UpdateShownCodes(std::uint64_t fontGeneration);
  void DrawChangedCells();
  void DrawCell(int column, int row, const DrawnCell& cell);
  void PlaceCursor();
  void ApplyCursorStyle(CursorStyle style);
  short PairOf(const CellStyle& style);

  const pc::FontBitmap& standardFont_;
  const bool unicode_;
  const ColourDepth depth_;
  std::array<std::optional<DrawnCell>, pc::kDisplayColumns * pc::kDisplayRows> drawn_{};
  std::optional<pc::DisplayGenerations> drawnGenerations_;
  std::optional<std::uint64_t> matchedFontGeneration_;
  ShownCodes shownCodes_{};
  std::optional<CursorStyle> cursorStyle_;
  bool noticeShown_ = false;
  // Colour pairs are set up as they are first needed: index background * 16 + foreground.
  std::array<short, 256> pairs_{};
  short nextPair_ = 1;
};

}  // namespace terminal
