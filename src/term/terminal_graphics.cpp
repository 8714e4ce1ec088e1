#include "term/terminal_graphics.h"

#include <curses.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "pc/display.h"
#include "render/vga_text_renderer.h"
#include "term/curses_session.h"
// Last: its capability macros ("columns", "lines") would rename the names above.
#include <term.h>

namespace terminal {
namespace {

constexpr std::string_view kSixelDisplayModeOff = "\x1b[?80l";
constexpr std::string_view kSixelDisplayModeOn = "\x1b[?80h";
constexpr std::uint8_t kScratchCode = 0;
// Without a cell size kitty's pictures go at the adapter's own size, scaled to the cell.
constexpr CellPixels kAdapterCell{render::kCellWidth, render::kCellHeight};

bool HasAlternateScreen() {
  const char* value = CursesSession::Capability("smcup");
  return value != nullptr && value[0] != '\0';
}

}  // namespace

std::unique_ptr<TerminalGraphics> TerminalGraphics::Start(bool textPreview, ColourDepth depth) {
  return GraphicsQuestion(textPreview, depth).Answer();
}

GraphicsQuestion::GraphicsQuestion(bool textPreview, ColourDepth depth) : depth_(depth) {
  if (textPreview) return;
  const ProbeEnvironment environment{.tmux = std::getenv("TMUX"),
                                     .sty = std::getenv("STY"),
                                     .term = std::getenv("TERM"),
                                     .alternateScreen = HasAlternateScreen()};
  if (!ProbeWanted(environment)) return;
  // Text in the terminal's named colours: the pictures take the RGB it tells for them.
  const bool palette = depth == ColourDepth::kEight || depth == ColourDepth::kSixteen;
  due_ = AskTerminal(palette);
}

std::unique_ptr<TerminalGraphics> GraphicsQuestion::Answer() {
  if (!due_) return nullptr;
  const GraphicsSetup setup = ReadTerminalAnswers(*due_);
  due_.reset();
  if (setup.protocol == GraphicsProtocol::kText) return nullptr;
  return std::make_unique<TerminalGraphics>(setup, depth_);
}

TerminalGraphics::TerminalGraphics(const GraphicsSetup& setup, ColourDepth depth)
    : setup_(setup), images_(setup.protocol, depth, setup.palette), cell_(CurrentCell()) {
  if (setup_.sixelDisplayModeSet) CursesSession::Send(kSixelDisplayModeOff);
}

TerminalGraphics::~TerminalGraphics() {
  Remove();
  if (setup_.sixelDisplayModeSet) CursesSession::Send(kSixelDisplayModeOn);
}

// The cell size: the terminal's size in pixels over its size in cells (TIOCGWINSZ), else the
// size it reported, else none (sixel then draws nothing; kitty scales the adapter's cell).
// Some terminals count their padding in the pixels: where both are known the smaller wins, so
// that a picture never reaches into the next cell.
CellPixels TerminalGraphics::CurrentCell() const {
  winsize size{};
  const std::optional<CellPixels>& reported = setup_.reportedCell;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0 &&
      size.ws_xpixel >= size.ws_col && size.ws_ypixel >= size.ws_row) {
    const CellPixels measured{size.ws_xpixel / size.ws_col, size.ws_ypixel / size.ws_row};
    if (!reported) return measured;
    return {std::min(measured.width, reported->width), std::min(measured.height, reported->height)};
  }
  if (reported) return *reported;
  if (setup_.protocol == GraphicsProtocol::kKitty) return kAdapterCell;
  return {};
}

void TerminalGraphics::Update(int originColumn, int originRow, const ScreenCellSet& rewritten,
                              bool cleared) {
  if (cleared) cell_ = CurrentCell();
  const pc::DisplayScreen screen = pc::ReadDisplayScreen();
  const pc::Glyph glyph = pc::ReadDisplayGlyph(kScratchCode);
  const TextFrame frame{.screen = screen,
                        .glyph = glyph,
                        .originColumn = originColumn,
                        .originRow = originRow,
                        .terminalRows = LINES,
                        .cell = cell_,
                        .rewritten = rewritten,
                        .cleared = cleared};
  CursesSession::Send(images_.Update(frame));
}

void TerminalGraphics::Remove() { CursesSession::Send(images_.Remove()); }

}  // namespace terminal
