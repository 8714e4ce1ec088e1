// The emulated text screen drawn into the terminal: centred in a larger terminal (the rest blank
// in the terminal's default colours), only the cells that changed since the last drawing, the
// hardware cursor with its shape, and a notice instead while the terminal is smaller than the
// screen. Needs ncurses started on the terminal (curses_session.h). The cells are written as
// the terminal's own sequences (from its description, terminfo_style.h; in direct colour, which
// ncurses knows only from descriptions that say so, as red, green and blue), a refresh's cells
// in one write; ncurses, which keeps its window untouched, only clears the screen. Sending the
// changed cells through ncurses' own update instead cost more than the rest of the first screen,
// and it flushed its output after every jump over blanks it erased: a hundred writes to the
// terminal for one screen. Only a terminal that would scroll when its bottom right cell is
// written still gets its cells through ncurses.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/display.h"
#include "pc/font_file.h"
#include "term/cell_style.h"
#include "term/glyph_images.h"
#include "term/glyph_text.h"
#include "term/terminfo_style.h"

namespace terminal {

class TerminalGraphics;

class TerminalDisplay {
 public:
  TerminalDisplay(const pc::FontBitmap& standardFont, bool unicode, ColourDepth depth);

  // Draws what changed on the emulated screen since the last call and flushes it to the
  // terminal; does nothing when nothing changed.
  void Refresh();
  // After the terminal's size changed: everything is drawn afresh at the next refresh.
  void Invalidate();
  // Whether the terminal is large enough to show the screen (else the notice shows).
  bool FitsTerminal() const;
  // Draws the cells holding character 0 as pictures too, after each refresh's text.
  void DrawPicturesWith(TerminalGraphics* graphics) { graphics_ = graphics; }
  // Removes the pictures from the terminal now, before it is handed over (a suspend); after
  // Invalidate() the next refresh draws them again.
  void RemovePictures();

  // Where the screen's top left cell is in the terminal, 0-based.
  struct Origin {
    int column;
    int row;
  };
  Origin ScreenOrigin() const { return origin_; }

 private:
  struct DrawnCell {
    std::uint8_t shownCode;
    std::uint8_t attribute;
    friend bool operator==(const DrawnCell&, const DrawnCell&) = default;
  };

  void Forget();
  void ClearAtStart();
  void DrawNotice();
  void UpdateShownCodes(std::uint64_t fontGeneration);
  void DrawChangedCells();
  void DrawCell(int column, int row, const DrawnCell& cell);
  void BridgeGapBefore(int column, int row);
  void PlaceCursor();
  void ApplyCursorStyle(CursorStyle style);
  short PairOf(const CellStyle& style);
  void AppendDirectCell(int column, int row, std::uint8_t attribute, std::string_view text);
  bool FrameCursorAt(int column, int row) const;
  void SendDirectFrame();
  void AppendAddress(std::string& out, int column, int row);

  const pc::FontBitmap& standardFont_;
  const bool unicode_;
  const ColourDepth depth_;
  // The cells go out as the terminal's sequences, not through ncurses' update.
  const bool writesCells_;
  const std::string clearText_;  // clears the terminal; empty when only ncurses can
  // The style of each attribute byte, and the bytes that show each code, at this terminal's
  // colour depth and character set.
  static constexpr std::size_t kByteValues = 256;
  struct ShownText {
    std::array<char, 4> bytes;
    std::uint8_t length;
  };
  std::array<CellStyle, kByteValues> styles_{};
  std::array<ShownText, kByteValues> shownTexts_{};
  TerminfoStyle terminfoStyle_;
  std::array<std::optional<DrawnCell>, pc::kDisplayColumns * pc::kDisplayRows> drawn_{};
  std::optional<pc::DisplayGenerations> drawnGenerations_;
  std::optional<std::uint64_t> matchedFontGeneration_;
  ShownCodes shownCodes_{};
  std::optional<CursorStyle> cursorStyle_;
  bool noticeShown_ = false;
  // The colour pairs set up so far, by foreground and background.
  std::map<std::pair<int, int>, short> pairs_;
  short nextPair_ = 1;
  Origin origin_{0, 0};
  TerminalGraphics* graphics_ = nullptr;
  // What the pictures need to know of the text: the cells sent since they were last drawn, and
  // whether the terminal was cleared.
  ScreenCellSet rewritten_;
  bool cleared_ = true;
  // The sequences of the cells drawn so far this refresh, the style and the place the
  // terminal's own cursor has after them.
  std::string frame_;
  std::optional<CellStyle> frameStyle_;
  std::optional<std::uint8_t> frameAttribute_;  // the attribute byte frameStyle_ came from
  std::optional<Origin> frameCursor_;
  // The cursor address sequences of the terminal's places as first needed, end to end, and for
  // each place (by row) where its own is in that text (0: not yet); made anew when the
  // terminal's size changes.
  std::string addressText_;
  std::vector<std::uint32_t> addressSpans_;
};

}  // namespace terminal
