// The preview drawn as pictures: every cell of the screen that holds character 0 shows the glyph
// in font slot 0 as the adapter draws it, in the terminal's own graphics (sixel or kitty),
// over the text the terminal front end has drawn there. Only what changed is sent: the picture
// again after the glyph changed, a cell again after its text was written over, nothing for a
// change elsewhere. Pure: it returns the bytes for the terminal, so it is tested without one.
#pragma once

#include <bitset>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pc/display.h"
#include "term/glyph_picture.h"

namespace terminal {

enum class GraphicsProtocol {
  kText,   // no pictures: the text preview
  kSixel,  // DEC sixel images, drawn at the cursor
  kKitty,  // the kitty graphics protocol: an image sent once, placed in many cells
};

inline constexpr int kScreenCells = pc::kDisplayColumns * pc::kDisplayRows;
using ScreenCellSet = std::bitset<kScreenCells>;

// What the text layer did since the last update, and where the screen is.
struct TextFrame {
  const pc::DisplayScreen& screen;
  const pc::Glyph& glyph;  // font slot 0
  int originColumn = 0;    // the screen's top left cell in the terminal, 0-based
  int originRow = 0;
  int terminalRows = 0;
  CellPixels cell;
  ScreenCellSet rewritten;  // cells whose text was sent since the last update
  bool cleared = false;     // the terminal was cleared (or its size changed) since
};

class GlyphImages {
 public:
  // depth and palette: the colours the text is drawn in (ColoursOf).
  GlyphImages(GraphicsProtocol protocol, ColourDepth depth, const TerminalPalette& palette = {})
      : protocol_(protocol), depth_(depth), palette_(palette) {}

  // The bytes that bring the pictures up to date once the text of a refresh is on the
  // terminal. They leave the terminal's cursor and attributes as they found them.
  std::string Update(const TextFrame& frame);
  // The bytes that remove every picture shown (before the screen goes or is cleared).
  std::string Remove();

  // The image id of an attribute's picture (kitty) and the placement id of a cell.
  static std::uint32_t ImageId(std::uint8_t attribute) { return attribute + 1u; }
  static std::uint32_t PlacementId(int cell) { return static_cast<std::uint32_t>(cell) + 1u; }

 private:
  using Wanted = std::vector<std::optional<std::uint8_t>>;  // by cell: the attribute shown

  Wanted WantedCells(const TextFrame& frame) const;
  std::string UpdateSixel(const TextFrame& frame, const Wanted& wanted, bool redrawAll);
  std::string UpdateKitty(const TextFrame& frame, const Wanted& wanted, bool redrawAll);

  GraphicsProtocol protocol_;
  ColourDepth depth_;
  TerminalPalette palette_;
  Wanted shown_ = Wanted(kScreenCells);
  std::optional<pc::Glyph> shownGlyph_;
  CellPixels shownCell_;
  // Sixel: where the pictures are in the terminal, to erase them. Kitty: the images sent.
  int shownOriginColumn_ = 0;
  int shownOriginRow_ = 0;
  std::set<std::uint8_t> sent_;
};

// Whether the text layer may have written over cells first..last of a row without their own
// text changing: ncurses redraws a line from its first changed cell to its last, short unchanged
// stretches between them included, and clears a line's blank end or start. So: a change on
// both sides, or on one side with only blanks (spaces, character 0) on the other.
bool MayBeWrittenOver(const pc::DisplayScreen& screen, const ScreenCellSet& rewritten, int row,
                      int first, int last);

}  // namespace terminal
