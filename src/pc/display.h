// What a front end reads to show the machine: the text cells of page 0, the glyphs in font
// memory and the hardware cursor, straight from the adapter's planes and registers, as the
// adapter's own display logic does. Nothing here changes the machine.
#pragma once

#include <array>
#include <cstdint>

#include "pc/glyph.h"
#include "pc/text_mode.h"

namespace pc {

inline constexpr int kDisplayColumns = kTextColumns;
inline constexpr int kDisplayRows = kTextRows;

struct DisplayCell {
  std::uint8_t character;
  std::uint8_t attribute;
  friend bool operator==(const DisplayCell&, const DisplayCell&) = default;
};

struct DisplayCursor {
  int column;  // 0-based
  int row;
  std::uint8_t startLine;  // scan lines of the cell covered, start..end
  std::uint8_t endLine;
  bool visible;  // off when disabled, when start lies below end or past the last scan line
};

// Counters that grow with every change, so a front end can skip an unchanged frame.
struct DisplayGenerations {
  std::uint64_t text;
  std::uint64_t font;
  std::uint64_t cursor;
  friend bool operator==(const DisplayGenerations&, const DisplayGenerations&) = default;
};

// The whole text page, row by row, and the whole font plane, code by code.
using DisplayScreen = std::array<DisplayCell, kDisplayColumns * kDisplayRows>;
using DisplayFont = std::array<Glyph, 256>;

DisplayCell ReadDisplayCell(int column, int row);  // 0-based
Glyph ReadDisplayGlyph(std::uint8_t code);
DisplayScreen ReadDisplayScreen();
DisplayFont ReadDisplayFont();
DisplayCursor ReadDisplayCursor();
DisplayGenerations ReadDisplayGenerations();

}  // namespace pc
