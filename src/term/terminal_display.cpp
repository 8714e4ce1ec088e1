#include "term/terminal_display.h"

#include <curses.h>
#include <term.h>

#include <algorithm>

#include "term/curses_session.h"
#include "term/terminal_graphics.h"
#include "utf8/utf8.h"

namespace terminal {
namespace {

constexpr int kColumns = pc::kDisplayColumns;
constexpr int kRows = pc::kDisplayRows;
constexpr short kDefaultPair = 0;
// The most unchanged cells sent again to join two runs of changed ones: fewer bytes than the
// shortest cursor address (ESC [ row ; column H) for cells of one byte.
constexpr int kLongestBridge = 4;
// A place's cached cursor address: where it starts in the text, and its length in the low bits.
constexpr unsigned kAddressLengthBits = 6;
constexpr std::size_t kAddressLengthMask = (1u << kAddressLengthBits) - 1;

// ncurses cursor visibility: invisible, normal, very visible (a block on most terminals).
constexpr int kCursorInvisible = 0;
constexpr int kCursorNormal = 1;
constexpr int kCursorVeryVisible = 2;

// Select Graphic Rendition in direct colour: all off, then the attributes, then 38;2 and 48;2
// with red, green and blue (the form with semicolons, the one most terminals take).
constexpr std::string_view kSgrStart = "\x1b[0";
constexpr std::string_view kSgrBold = ";1";
constexpr std::string_view kSgrBlink = ";5";
constexpr std::string_view kSgrReverse = ";7";
constexpr std::string_view kSgrEnd = "m";
constexpr std::string_view kSgrReset = "\x1b[0m";

void AppendRgb(std::string& out, std::string_view selector, int rgb) {
  out.append(selector);
  for (const int shift : {16, 8, 0}) out.append(";").append(std::to_string((rgb >> shift) & 0xFF));
}

// Whether the display can send the cells itself, as the terminal's own sequences, in one write
// per refresh: it needs to address the cursor, and a terminal that wraps at the right margin at
// once (automatic margins without the delayed wrap of xenl) would scroll when the bottom right
// cell is written, which ncurses knows to work around.
bool CanWriteCellsItself() {
  if (!CursesSession::Capability("cup")) return false;
  return tigetflag("am") <= 0 || tigetflag("xenl") > 0;
}

// The terminal's own sequences that clear it in its default colours (original pair, attributes
// off, clear), or nothing when it cannot clear.
std::string ClearText() {
  const char* clear = CursesSession::Capability("clear");
  if (!clear) return {};
  std::string text;
  for (const char* name : {"op", "sgr0"}) {
    if (const char* value = CursesSession::Capability(name)) text.append(value);
  }
  return text.append(clear);
}

attr_t AttributesOf(const CellStyle& style) {
  attr_t attributes = A_NORMAL;
  if (style.bold) attributes |= A_BOLD;
  if (style.blink) attributes |= A_BLINK;
  if (style.reverse) attributes |= A_REVERSE;
  return attributes;
}

}  // namespace

TerminalDisplay::TerminalDisplay(const pc::FontBitmap& standardFont, bool unicode,
                                 ColourDepth depth)
    : standardFont_(standardFont),
      unicode_(unicode),
      depth_(depth),
      writesCells_(depth == ColourDepth::kDirect || CanWriteCellsItself()),
      clearText_(ClearText()) {
  for (std::size_t code = 0; code < shownCodes_.size(); ++code)
    shownCodes_[code] = static_cast<std::uint8_t>(code);
  // Worked out once: every cell drawn needs its style and its character's bytes.
  for (std::size_t value = 0; value < kByteValues; ++value) {
    const auto byte = static_cast<std::uint8_t>(value);
    styles_[value] = StyleOf(byte, depth_);
    std::string text;
    if (unicode_) {
      utf8::Append(text, ShownCharacter(byte, true));
    } else {
      text.push_back(static_cast<char>(ShownCharacter(byte, false)));
    }
    shownTexts_[value].length = static_cast<std::uint8_t>(text.size());
    std::copy(text.begin(), text.end(), shownTexts_[value].bytes.begin());
  }
  if (!writesCells_) CursesSession::UseColours();  // every cell goes through ncurses
  ClearAtStart();
}

// Clears the terminal at once, in its default colours, and places the screen in its middle.
void TerminalDisplay::Invalidate() {
  CursesSession::UseColours();
  Forget();
  werase(stdscr);
  clearok(curscr, TRUE);
  leaveok(stdscr, TRUE);
  wnoutrefresh(stdscr);
  doupdate();
}

// What is drawn, as after a clear.
void TerminalDisplay::Forget() {
  drawn_.fill(std::nullopt);
  drawnGenerations_.reset();
  cursorStyle_.reset();
  noticeShown_ = false;
  cleared_ = true;
  origin_ = {std::max(0, (COLS - kColumns) / 2), std::max(0, (LINES - kRows) / 2)};
}

// At the start, a display that sends its cells itself clears the terminal in the same write as
// the first screen's cells, and ncurses is left with nothing to update. Its own update took a
// tenth of the time to the first screen, and a write of its own. (Later clears go through
// ncurses: after its size notice, only ncurses knows what to take off.)
void TerminalDisplay::ClearAtStart() {
  if (!writesCells_ || clearText_.empty()) {
    Invalidate();
    return;
  }
  Forget();
  leaveok(stdscr, TRUE);
  untouchwin(stdscr);  // else the first read of a key would update, and clear, the terminal
  frame_ = clearText_;
}

void TerminalDisplay::RemovePictures() {
  if (graphics_) graphics_->Remove();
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
  frameStyle_.reset();
  frameAttribute_.reset();
  frameCursor_.reset();
  DrawChangedCells();
  PlaceCursor();
  if (graphics_) graphics_->Update(origin_.column, origin_.row, rewritten_, cleared_);
  rewritten_.reset();
  cleared_ = false;
  drawnGenerations_ = generations;
}

void TerminalDisplay::DrawNotice() {
  CursesSession::UseColours();
  RemovePictures();
  werase(stdscr);
  for (const NoticeLine& line : SizeNotice(COLS, LINES))
    mvwaddnstr(stdscr, line.row, line.column, line.text.c_str(),
               static_cast<int>(line.text.size()));
  ApplyCursorStyle(CursorStyle::kHidden);
  leaveok(stdscr, TRUE);
  clearok(curscr, TRUE);  // ncurses has not seen the cells sent past it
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

// The whole page is read at once, and a cell that continues the run before it (the terminal's
// cursor is there already) is not looked at for a gap to bridge: the first screen's 2,000
// cells are most of the time to it.
void TerminalDisplay::DrawChangedCells() {
  const pc::DisplayScreen screen = pc::ReadDisplayScreen();
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const auto index = static_cast<std::size_t>(row * kColumns + column);
      const pc::DisplayCell cell = screen[index];
      const DrawnCell shown{shownCodes_[cell.character], cell.attribute};
      std::optional<DrawnCell>& drawn = drawn_[index];
      if (drawn == shown) continue;
      if (writesCells_ && !FrameCursorAt(column, row)) BridgeGapBefore(column, row);
      DrawCell(column, row, shown);
      drawn = shown;
      rewritten_.set(index);
    }
  }
}

bool TerminalDisplay::FrameCursorAt(int column, int row) const {
  return frameCursor_ && frameCursor_->column == origin_.column + column &&
         frameCursor_->row == origin_.row + row;
}

// A short run of unchanged cells between two changed ones on a row is sent again, as it is,
// when that is shorter than the cursor address that would skip it and needs no change of
// colours: the terminal's text then reads on as it shows ("001 d", not "001" and "d").
void TerminalDisplay::BridgeGapBefore(int column, int row) {
  const int screenRow = origin_.row + row;
  if (!frameCursor_ || !frameStyle_ || frameCursor_->row != screenRow) return;
  const int first = frameCursor_->column - origin_.column;
  if (first >= column || column - first > kLongestBridge) return;
  for (int gap = first; gap < column; ++gap) {
    const std::optional<DrawnCell>& drawn = drawn_[static_cast<std::size_t>(row * kColumns + gap)];
    if (!drawn || styles_[drawn->attribute] != *frameStyle_) return;
  }
  for (int gap = first; gap < column; ++gap) {
    DrawCell(gap, row, *drawn_[static_cast<std::size_t>(row * kColumns + gap)]);
    rewritten_.set(static_cast<std::size_t>(row * kColumns + gap));
  }
}

void TerminalDisplay::DrawCell(int column, int row, const DrawnCell& cell) {
  const CellStyle& style = styles_[cell.attribute];
  if (writesCells_) {
    const ShownText& text = shownTexts_[cell.shownCode];
    AppendDirectCell(origin_.column + column, origin_.row + row, cell.attribute,
                     std::string_view(text.bytes.data(), text.length));
    return;
  }
  const char32_t shown = ShownCharacter(cell.shownCode, unicode_);
  const wchar_t text[2] = {static_cast<wchar_t>(shown), L'\0'};
  cchar_t character;
  setcchar(&character, text, AttributesOf(style), PairOf(style), nullptr);
  // Writing a single cell leaves the cursor where it is, so the last cell of the last row
  // is drawn without scrolling.
  mvwadd_wchnstr(stdscr, origin_.row + row, origin_.column + column, &character, 1);
}

// The terminal's cursor moves on by itself after a character, so the address is sent only
// where a run of changed cells begins, and the colours only where they change.
void TerminalDisplay::AppendDirectCell(int column, int row, std::uint8_t attribute,
                                       std::string_view text) {
  if (!frameCursor_ || frameCursor_->column != column || frameCursor_->row != row)
    AppendAddress(frame_, column, row);
  const CellStyle& style = styles_[attribute];
  // Most cells have the attribute byte of the one before: no need to compare their styles.
  if (frameAttribute_ != attribute && frameStyle_ != style) {
    if (depth_ == ColourDepth::kDirect) {
      frame_.append(kSgrStart);
      if (style.bold) frame_.append(kSgrBold);
      if (style.blink) frame_.append(kSgrBlink);
      if (style.reverse) frame_.append(kSgrReverse);
      AppendRgb(frame_, ";38;2", style.foreground);
      AppendRgb(frame_, ";48;2", style.background);
      frame_.append(kSgrEnd);
    } else {
      terminfoStyle_.AppendChange(frame_, frameStyle_, style, depth_);
    }
    frameStyle_ = style;
  }
  frameAttribute_ = attribute;
  frame_.append(text);
  // At the right margin the terminal's cursor waits to wrap: the next cell needs an address.
  frameCursor_.reset();
  if (column + 1 < COLS) frameCursor_ = Origin{column + 1, row};
}

// The terminal's cursor address sequence for a place, worked out once for each place: tiparm
// takes a few thousand instructions, and a screen's runs of changed cells need hundreds. The
// sequences are kept end to end in one string, each place holding where its own is: 8 KB for
// a screen's places instead of a string object each.
void TerminalDisplay::AppendAddress(std::string& out, int column, int row) {
  if (column < 0 || row < 0 || column >= COLS || row >= LINES) return;
  const auto places = static_cast<std::size_t>(COLS) * static_cast<std::size_t>(LINES);
  if (addressSpans_.size() != places) {
    addressSpans_.assign(places, 0);
    addressText_.clear();
  }
  std::uint32_t& span =
      addressSpans_[static_cast<std::size_t>(row) * static_cast<std::size_t>(COLS) +
                    static_cast<std::size_t>(column)];
  if (span == 0) {
    const char* cup = CursesSession::Capability("cup");
    if (!cup) return;
    const std::string_view address = tiparm(cup, row, column);
    if (address.empty() || address.size() > kAddressLengthMask) {
      out.append(address);
      return;
    }
    span = static_cast<std::uint32_t>(addressText_.size() << kAddressLengthBits | address.size());
    addressText_.append(address);
  }
  out.append(addressText_, span >> kAddressLengthBits, span & kAddressLengthMask);
}

void TerminalDisplay::PlaceCursor() {
  const pc::DisplayCursor cursor = pc::ReadDisplayCursor();
  const CursorStyle style = CursorStyleOf(cursor);
  if (writesCells_) {
    // A cursor to hide goes before the cells are sent, one to show after they are: it never
    // shows among them while they change. (The first screen then ends with its last cell.)
    if (style == CursorStyle::kHidden) ApplyCursorStyle(style);
    SendDirectFrame();
    if (style != CursorStyle::kHidden) {
      std::string address;
      AppendAddress(address, origin_.column + cursor.column, origin_.row + cursor.row);
      CursesSession::Send(address);
    }
  } else {
    leaveok(stdscr, style == CursorStyle::kHidden);
    if (style != CursorStyle::kHidden)
      wmove(stdscr, origin_.row + cursor.row, origin_.column + cursor.column);
    wnoutrefresh(stdscr);
    doupdate();
  }
  ApplyCursorStyle(style);
}

// Written straight to the terminal, past ncurses, whose own output has all been sent by then.
void TerminalDisplay::SendDirectFrame() {
  if (frame_.empty()) return;
  frame_.append(depth_ == ColourDepth::kDirect ? kSgrReset : terminfoStyle_.Reset());
  CursesSession::Send(frame_);
  frame_.clear();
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

// The colour pairs are set up as they are first needed, one for each VGA background and
// foreground: StyleOf gives at most 16 x 8 different ones.
short TerminalDisplay::PairOf(const CellStyle& style) {
  if (depth_ == ColourDepth::kNone) return kDefaultPair;
  short& pair = pairs_[{style.foreground, style.background}];
  if (pair != kDefaultPair) return pair;
  if (nextPair_ >= COLOR_PAIRS) return kDefaultPair;  // all in use: the terminal's own colours
  if (init_pair(nextPair_, static_cast<short>(style.foreground),
                static_cast<short>(style.background)) == ERR)
    return kDefaultPair;
  pair = nextPair_++;
  return pair;
}

}  // namespace terminal
