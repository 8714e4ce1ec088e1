/*
 * Keeps the glyph rows under edit and turns pixel positions into bit masks and screen cells. A
 * pixel at column c, row r is bit kGlyphWidth − c of GlyphRows[r − 1] and the two cells at
 * kGridLeft + 2(c − 1) on screen row kGridTop + r − 1. Pixel drawing changes only cell backgrounds
 * and the cursor only characters and foregrounds, so either can be redrawn without disturbing the
 * other.
 */
#include "editor/glyph_grid.h"

#include "console/console.h"
#include "editor/screen_layout.h"

pc::Glyph GlyphRows{};

namespace {

constexpr std::uint8_t kBlank = 0x20;
using colour::kBlack, colour::kLightGrey, colour::kWhite;

// Each pixel takes two cells of its grid row.
std::uint8_t LeftCellOf(std::uint8_t column) {
  return static_cast<std::uint8_t>(layout::kGridLeft + 2 * (column - 1));
}
std::uint8_t RightCellOf(std::uint8_t column) {
  return static_cast<std::uint8_t>(LeftCellOf(column) + 1);
}
std::uint8_t ScreenRowOf(std::uint8_t row) {
  return static_cast<std::uint8_t>(layout::kGridTop + row - 1);
}

// Column 1 maps to bit kGlyphWidth − 1 and the last column to bit 0, so columns must stay in
// 1..kGlyphWidth.
std::uint8_t MaskOf(std::uint8_t column) {
  return static_cast<std::uint8_t>(1u << (pc::kGlyphWidth - column));
}

}  // namespace

void SetBit(std::uint8_t& rowByte, std::uint8_t column, bool value) {
  if (value) {
    rowByte = static_cast<std::uint8_t>(rowByte | MaskOf(column));
  } else {
    rowByte = static_cast<std::uint8_t>(rowByte & ~MaskOf(column));
  }
}

bool TestBit(std::uint8_t rowByte, std::uint8_t column) { return rowByte & MaskOf(column); }

void DrawCursorCell(std::uint8_t column, std::uint8_t row, bool on) {
  const std::uint8_t left = LeftCellOf(column), right = RightCellOf(column);
  const std::uint8_t screenRow = ScreenRowOf(row);
  // Turning the cursor off puts back a blank in light grey, leaving the background pixel as it
  // was.
  FillRectChar(left, screenRow, right, screenRow, on ? layout::kGridCursorMark : kBlank);
  FillRectForeground(left, screenRow, right, screenRow, on ? kWhite : kLightGrey);
}

void DrawPixelCell(std::uint8_t column, std::uint8_t row, bool lit) {
  const std::uint8_t screenRow = ScreenRowOf(row);
  FillRectBackground(LeftCellOf(column), screenRow, RightCellOf(column), screenRow,
                     lit ? kLightGrey : kBlack);
}

void RedrawGrid() {
  for (std::uint8_t row = 1; row <= pc::kGlyphHeight; ++row) {
    for (std::uint8_t column = 1; column <= pc::kGlyphWidth; ++column) {
      DrawPixelCell(column, row, TestBit(GlyphRows[row - 1], column));
    }
  }
}
