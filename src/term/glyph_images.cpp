#include "term/glyph_images.h"

#include "term/kitty_graphics.h"
#include "term/sixel_image.h"

namespace terminal {
namespace {

constexpr int kColumns = pc::kDisplayColumns;
constexpr int kRows = pc::kDisplayRows;
constexpr std::uint8_t kScratchCode = 0;
// DECSC and DECRC: the cursor's place and the attributes, saved and put back around the
// pictures, so that ncurses' idea of them stays true.
constexpr std::string_view kSaveCursor =
    "\x1b"
    "7";
constexpr std::string_view kRestoreCursor =
    "\x1b"
    "8";
constexpr std::string_view kPlainAttributes = "\x1b[0m";

int CellIndex(int column, int row) { return row * kColumns + column; }

bool Blank(const pc::DisplayCell& cell) {
  constexpr std::uint8_t kSpace = 0x20, kNonBreakingSpace = 0xFF;
  return cell.character == kScratchCode || cell.character == kSpace ||
         cell.character == kNonBreakingSpace;
}

// CUP to a terminal cell, 0-based.
std::string MoveTo(int column, int row) {
  return "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
}

// Cells side by side on one row holding the same attribute; a rectangle once runs of the same
// columns on consecutive rows are joined.
struct Block {
  int column, row, columns, rows;
  std::uint8_t attribute;
};

std::vector<Block> JoinRows(const std::vector<Block>& runs) {
  std::vector<Block> blocks;
  for (const Block& run : runs) {
    bool joined = false;
    for (Block& block : blocks) {
      if (block.column == run.column && block.columns == run.columns &&
          block.attribute == run.attribute && block.row + block.rows == run.row) {
        ++block.rows;
        joined = true;
        break;
      }
    }
    if (!joined) blocks.push_back(run);
  }
  return blocks;
}

}  // namespace

bool MayBeWrittenOver(const pc::DisplayScreen& screen, const ScreenCellSet& rewritten, int row,
                      int first, int last) {
  bool changedBefore = false, changedAfter = false, blankBefore = true, blankAfter = true;
  for (int column = 0; column < kColumns; ++column) {
    if (column >= first && column <= last) continue;
    const int index = CellIndex(column, row);
    const bool before = column < first;
    if (rewritten[static_cast<std::size_t>(index)]) (before ? changedBefore : changedAfter) = true;
    if (!Blank(screen[static_cast<std::size_t>(index)]))
      (before ? blankBefore : blankAfter) = false;
  }
  return (changedBefore && (changedAfter || blankAfter)) || (changedAfter && blankBefore);
}

GlyphImages::Wanted GlyphImages::WantedCells(const TextFrame& frame) const {
  Wanted wanted(kScreenCells);
  if (frame.cell.width <= 0 || frame.cell.height <= 0) return wanted;
  for (int row = 0; row < kRows; ++row) {
    // A sixel image that reaches the terminal's last row makes it scroll after it.
    if (protocol_ == GraphicsProtocol::kSixel && frame.originRow + row >= frame.terminalRows - 1)
      break;
    for (int column = 0; column < kColumns; ++column) {
      const int index = CellIndex(column, row);
      const pc::DisplayCell& cell = frame.screen[static_cast<std::size_t>(index)];
      if (cell.character == kScratchCode) wanted[static_cast<std::size_t>(index)] = cell.attribute;
    }
  }
  return wanted;
}

std::string GlyphImages::Update(const TextFrame& frame) {
  if (protocol_ == GraphicsProtocol::kText) return {};
  const Wanted wanted = WantedCells(frame);
  const bool redrawAll = frame.cleared || shownGlyph_ != frame.glyph || shownCell_ != frame.cell;
  std::string out = protocol_ == GraphicsProtocol::kSixel ? UpdateSixel(frame, wanted, redrawAll)
                                                          : UpdateKitty(frame, wanted, redrawAll);
  shown_ = wanted;
  shownGlyph_ = frame.glyph;
  shownCell_ = frame.cell;
  shownOriginColumn_ = frame.originColumn;
  shownOriginRow_ = frame.originRow;
  if (out.empty()) return out;
  return std::string(kSaveCursor) + out + std::string(kRestoreCursor);
}

// Text written over a sixel image erases it, so a cell is drawn again when its text was sent;
// cells drawn together side by side, and rows of the same columns, make one image.
std::string GlyphImages::UpdateSixel(const TextFrame& frame, const Wanted& wanted, bool redrawAll) {
  std::vector<Block> runs;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns;) {
      const auto attribute = wanted[static_cast<std::size_t>(CellIndex(column, row))];
      int end = column + 1;
      while (end < kColumns && wanted[static_cast<std::size_t>(CellIndex(end, row))] == attribute)
        ++end;
      if (attribute) {
        bool draw =
            redrawAll || MayBeWrittenOver(frame.screen, frame.rewritten, row, column, end - 1);
        for (int c = column; c < end && !draw; ++c) {
          const auto index = static_cast<std::size_t>(CellIndex(c, row));
          draw = frame.rewritten[index] || shown_[index] != attribute;
        }
        if (draw) runs.push_back({column, row, end - column, 1, *attribute});
      }
      column = end;
    }
  }
  std::string out;
  for (const Block& block : JoinRows(runs)) {
    out += MoveTo(frame.originColumn + block.column, frame.originRow + block.row);
    out += SixelImage(GlyphPicture(frame.glyph, kScratchCode,
                                   ColoursOf(block.attribute, depth_, palette_), frame.cell,
                                   block.columns, block.rows));
  }
  return out;
}

// Kitty's images stay over the text written under them: a placement goes only when its cell
// no longer holds character 0. Sending an image again removes its placements, so after the
// glyph changed every cell is placed again.
std::string GlyphImages::UpdateKitty(const TextFrame& frame, const Wanted& wanted, bool redrawAll) {
  std::string out;
  std::set<std::uint8_t> needed;
  for (const auto& attribute : wanted)
    if (attribute) needed.insert(*attribute);
  if (redrawAll) {
    for (const std::uint8_t attribute : sent_)
      if (!needed.contains(attribute)) out += KittyDeleteImage(ImageId(attribute));
    sent_.clear();
  } else {
    for (int index = 0; index < kScreenCells; ++index) {
      const auto& shown = shown_[static_cast<std::size_t>(index)];
      if (shown && shown != wanted[static_cast<std::size_t>(index)])
        out += KittyDeletePlacement(ImageId(*shown), PlacementId(index));
    }
  }
  for (int index = 0; index < kScreenCells; ++index) {
    const auto& attribute = wanted[static_cast<std::size_t>(index)];
    if (!attribute || (!redrawAll && shown_[static_cast<std::size_t>(index)] == attribute))
      continue;
    if (!sent_.contains(*attribute)) {
      out += KittyTransmit(ImageId(*attribute),
                           GlyphPicture(frame.glyph, kScratchCode,
                                        ColoursOf(*attribute, depth_, palette_), frame.cell));
      sent_.insert(*attribute);
    }
    out += MoveTo(frame.originColumn + index % kColumns, frame.originRow + index / kColumns);
    out += KittyPlace(ImageId(*attribute), PlacementId(index));
  }
  return out;
}

std::string GlyphImages::Remove() {
  std::string out;
  if (protocol_ == GraphicsProtocol::kKitty) {
    for (const std::uint8_t attribute : sent_) out += KittyDeleteImage(ImageId(attribute));
    sent_.clear();
  } else if (protocol_ == GraphicsProtocol::kSixel) {
    // Erasing the cells (ECH) erases the images in them.
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns;) {
        if (!shown_[static_cast<std::size_t>(CellIndex(column, row))]) {
          ++column;
          continue;
        }
        int end = column + 1;
        while (end < kColumns && shown_[static_cast<std::size_t>(CellIndex(end, row))]) ++end;
        out += MoveTo(shownOriginColumn_ + column, shownOriginRow_ + row) + "\x1b[" +
               std::to_string(end - column) + 'X';
        column = end;
      }
    }
    if (!out.empty()) out = std::string(kPlainAttributes) + out;
  }
  shown_.assign(kScreenCells, std::nullopt);
  shownGlyph_.reset();
  if (out.empty()) return out;
  return std::string(kSaveCursor) + out + std::string(kRestoreCursor);
}

}  // namespace terminal
