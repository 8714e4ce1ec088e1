#include "term/terminal_display.h"

#include <curses.h>

#include "term/curses_session.h"

namespace terminal {
namespace {

constexpr int kColumns = pc::kDisplayColumns;
constexpr int kRows = pc::kDisplayRows;
constexpr int kColourSlots = 16;
constexpr short kDefaultPair = 0;

// ncurses cursor visibility: invisible, normal, very visible (a block on most terminals).
constexpr int kCursorInvisible = 0;
constexpr int kCursorNormal = 1;
constexpr int kCursorVeryVisible = 2;

attr_t AttributesOf(const CellStyle& style) {
  attr_t attributes = A_NORMAL;
  if (style.bold) attributes |= A_BOLD;
  if (style.blink) attributes |= A_BLINK;
  if (style.reverse) attributes |= A_REVERSE;
  return attributes;
}

}  // namespace

TerminalDisplay::TerminalDisplay(const pc::FontBitmap& standardFont, bool unicode)
    : standardFont_(standardFont), unicode_(unicode), depth_(ColourDepthOf(has_colors(), COLORS)) {
  for (std::size_t code = 0; code < shownCodes_.size(); ++code)
    shownCodes_[code] = static_cast<std::uint8_t>(code);
}

void TerminalDisplay::Invalidate() {
  drawn_.fill(std::nullopt);
  drawnGenerations_.reset();
  cursorStyle_.reset();
  noticeShown_ = false;
  werase(stdscr);
  clearok(stdscr, TRUE);
}

bool TerminalDisplay::FitsTerminal() const { return COLS >= kColumns && LINES >= kRows; }

void TerminalDisplay::Refresh() {
  if (!FitsTerminal()) {
    if (!noticeShown_) DrawNotice();
    return;
  }
  if (noticeShown_) Invalidate();
  const pc::DisplayGenerations generations = pc::ReadDisplayGenerations();
  if (drawnGenerations_ == generations) return;
  UpdateShownCodes(generations.font);
  DrawChangedCells();
  PlaceCursor();
  drawnGenerations_ = generations;
}

void TerminalDisplay::DrawNotice() {
  werase(stdscr);
  for (const NoticeLine& line : SizeNotice(COLS, LINES))
    mvwaddnstr(stdscr, line.row, line.column, line.text.c_str(),
               static_cast<int>(line.text.size()));
  ApplyCursorStyle(CursorStyle::kHidden);
  leaveok(stdscr, TRUE);
  wnoutrefresh(stdscr);
  doupdate();
  noticeShown_ = true;
  drawn_.fill(std::nullopt);
  drawnGenerations_.reset();
}

// A terminal draws its own font: recomputed only when the font plane changed, and only the
// codes whose glyphs differ from the standard font's need the search.
void TerminalDisplay::UpdateShownCodes(std::uint64_t fontGeneration) {
  if (matchedFontGeneration_ == fontGeneration) return;
  shownCodes_ = MatchGlyphs(pc::ReadDisplayFont(), standardFont_);
  matchedFontGeneration_ = fontGeneration;
}

void TerminalDisplay::DrawChangedCells() {
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const pc::DisplayCell cell = pc::ReadDisplayCell(column, row);
      const DrawnCell shown{shownCodes_[cell.character], cell.attribute};
      std::optional<DrawnCell>& drawn = drawn_[static_cast<std::size_t>(row * kColumns + column)];
      if (drawn == shown) continue;
      DrawCell(column, row, shown);
      drawn = shown;
    }
  }
}

void TerminalDisplay::DrawCell(int column, int row, const DrawnCell& cell) {
  const CellStyle style = StyleOf(cell.attribute, depth_);
  const wchar_t text[2] = {static_cast<wchar_t>(ShownCharacter(cell.shownCode, unicode_)), L'\0'};
  cchar_t character;
  setcchar(&character, text, AttributesOf(style), PairOf(style), nullptr);
  // Writing a single cell leaves the cursor where it is, so the last cell of the last row
  // is drawn without scrolling.
  mvwadd_wchnstr(stdscr, row, column, &character, 1);
}

void TerminalDisplay::PlaceCursor() {
  const pc::DisplayCursor cursor = pc::ReadDisplayCursor();
  const CursorStyle style = CursorStyleOf(cursor);
  leaveok(stdscr, style == CursorStyle::kHidden);
  if (style != CursorStyle::kHidden) wmove(stdscr, cursor.row, cursor.column);
  wnoutrefresh(stdscr);
  doupdate();
  ApplyCursorStyle(style);
}

void TerminalDisplay::ApplyCursorStyle(CursorStyle style) {
  if (cursorStyle_ == style) return;
  cursorStyle_ = style;
  if (style == CursorStyle::kHidden) {
    curs_set(kCursorInvisible);
    return;
  }
  if (CursesSession::SetCursorShape(CursorStyleParameter(style))) {
    curs_set(kCursorNormal);
  } else {
    curs_set(style == CursorStyle::kBlock ? kCursorVeryVisible : kCursorNormal);
  }
}

short TerminalDisplay::PairOf(const CellStyle& style) {
  if (depth_ == ColourDepth::kNone) return kDefaultPair;
  short& pair =
      pairs_[static_cast<std::size_t>(style.background * kColourSlots + style.foreground)];
  if (pair != kDefaultPair) return pair;
  if (nextPair_ >= COLOR_PAIRS) return kDefaultPair;  // all in use: the terminal's own colours
  if (init_pair(nextPair_, static_cast<short>(style.foreground),
                static_cast<short>(style.background)) == ERR)
    return kDefaultPair;
  pair = nextPair_++;
  return pair;
}

}  // namespace terminal
