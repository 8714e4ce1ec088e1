// The preview's pictures on the user's terminal (glyph_images.h): the terminal asked at start
// which graphics it draws (graphics_probe.h), the cell size kept up to date, the bytes written
// in step with ncurses, and every picture removed on the way out. Needs ncurses started.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "term/glyph_images.h"
#include "term/graphics_probe.h"

namespace terminal {

class TerminalGraphics {
 public:
  // Asks the terminal, unless textPreview or the environment rules pictures out (ProbeWanted);
  // nothing when the terminal draws no pictures, and the text preview stays.
  // depth: the colours the text is drawn in, which the pictures match.
  static std::unique_ptr<TerminalGraphics> Start(bool textPreview, ColourDepth depth);

  TerminalGraphics(const GraphicsSetup& setup, ColourDepth depth);
  ~TerminalGraphics();  // removes the pictures and puts the sixel display mode back
  TerminalGraphics(const TerminalGraphics&) = delete;
  TerminalGraphics& operator=(const TerminalGraphics&) = delete;

  GraphicsProtocol Protocol() const { return setup_.protocol; }

  // Once ncurses has sent a refresh and placed the cursor: draws the pictures that need it.
  // rewritten: the screen's cells whose text was sent since the last call; cleared: the
  // terminal was cleared or resized since.
  void Update(int originColumn, int originRow, const ScreenCellSet& rewritten, bool cleared);
  // Removes every picture now: before the screen is erased or handed over (the size notice, a
  // suspend). The next Update after a full redraw draws them again.
  void Remove();

 private:
  CellPixels CurrentCell() const;

  GraphicsSetup setup_;
  GlyphImages images_;
  CellPixels cell_;
};

// Start in two steps: the question sent as the terminal front end starts, the answer read
// just before the first screen is drawn, so that the program starts while the terminal
// answers instead of after.
class GraphicsQuestion {
 public:
  // Asks, unless textPreview or the environment rules pictures out (ProbeWanted).
  GraphicsQuestion(bool textPreview, ColourDepth depth);
  // Reads the answer once (nothing reads standard input before): as TerminalGraphics::Start.
  // Later calls give nothing.
  std::unique_ptr<TerminalGraphics> Answer();

 private:
  std::optional<std::chrono::steady_clock::time_point> due_;  // asked, not yet read
  ColourDepth depth_;
};

}  // namespace terminal
