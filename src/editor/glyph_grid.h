// The glyph rows being edited and the edit grid that shows them: each pixel takes two screen
// cells, its background showing the pixel, its character and foreground the grid cursor mark.
#pragma once

#include <cstdint>

#include "pc/glyph.h"

// Row 1 (top) is GlyphRows[0]; in each byte bit 7 is pixel column 1, the leftmost.
extern pc::Glyph GlyphRows;

void SetBit(std::uint8_t& rowByte, std::uint8_t column, bool value);
bool TestBit(std::uint8_t rowByte, std::uint8_t column);
void DrawCursorCell(std::uint8_t column, std::uint8_t row, bool on);
void DrawPixelCell(std::uint8_t column, std::uint8_t row, bool lit);
void RedrawGrid();
