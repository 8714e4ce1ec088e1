/*
 * Implements the interrupt 10h text services on the emulated memory and VGA model. A mode set
 * records the mode, column count and row count in the BIOS data area, loads the font into plane 2
 * through the sequencer and graphics registers, picks the screen segment from the mode, clears the
 * screen and homes the cursor. Cursor shape and position go both to the data area and to the CRT
 * controller, but BiosReadCursor reads only the data area. Cell offsets use the data-area column
 * count, so a mode set must come before cursor, scroll or write calls.
 */
#include "pc/bios_video.h"

#include <algorithm>
#include <array>
#include <span>

#include "pc/machine.h"
#include "pc/text_attribute.h"
#include "pc/text_mode.h"
#include "pc/text_palette.h"

namespace pc {
namespace {

// Character byte of a cleared cell; paired with an attribute in the high byte to form a cell word.
constexpr std::uint8_t kBlank = 0x20;
constexpr std::uint8_t kDefaultAttribute = AttributeOf(vga_colour::kLightGrey, vga_colour::kBlack);
constexpr std::uint8_t kMonochromeMode = 7;
// Modes 0 and 1 get 40 columns; every other mode gets kTextColumns.
constexpr std::uint8_t kNarrowTextColumns = 40;  // modes 0 and 1

std::uint8_t Bda(std::uint16_t at) { return ReadMemoryByte(kBiosDataSegment, at); }
void SetBda(std::uint16_t at, std::uint8_t value) { WriteMemoryByte(kBiosDataSegment, at, value); }

// The data write lands in whichever register the index port last selected, so the index must be
// written first.
void WriteCrtc(std::uint8_t index, std::uint8_t value) {
  OutByte(kCrtcIndexPort, index);
  OutByte(kCrtcDataPort, value);
}

// Two bytes per cell, character then attribute, with rows as wide as the data-area column count:
// row 2, column 5 at 80 columns gives (2*80+5)*2 = 330.
std::uint16_t CellOffset(std::uint8_t row, std::uint8_t column) {
  return static_cast<std::uint16_t>((row * BiosScreenColumns() + column) * 2);
}

// The font goes into plane 2 the way every program reaches it: registers switched for
// sequential access to plane 2 at A0000h, then back to the text values.
void LoadStandardFont() {
  VgaAdapter& vga = TheMachine().vga;
  const FontBitmap& font = TheMachine().standardFont;
  // Writes reach plane 2 only.
  VgaSetSequencer(vga, seq::kMapMask, 1u << kFontPlane);
  VgaSetSequencer(vga, seq::kMemoryMode, seq::kExtendedMemory | seq::kOddEvenDisable);
  // Memory map field 1 puts the window at A0000h, without odd/even chaining, so byte n of the run
  // lands at plane offset n.
  VgaSetGraphics(vga, gc::kMiscellaneous, 1 << gc::kMemoryMapShift);  // A0000h, 64 KB
  // Each glyph's 16 rows, then the slot's unused 16 lines cleared: one run for the whole font.
  std::array<std::uint8_t, kFontGlyphCount * kFontSlotSize> slots{};
  // Glyph rows are packed kGlyphHeight apart in the source, but slots are kFontSlotSize apart in
  // the plane: code 41h copies source rows 1040..1055 to slot offset 2080.
  for (std::size_t code = 0; code < kFontGlyphCount; ++code) {
    std::copy_n(font.rows.begin() + static_cast<std::ptrdiff_t>(code * kGlyphHeight), kGlyphHeight,
                slots.begin() + static_cast<std::ptrdiff_t>(code * kFontSlotSize));
  }
  // The array is value-initialised, so the lines past each glyph are written as zeros in the same
  // run.
  VgaHostWriteRun(vga, 0, slots);
  // This must follow the run: the host write path goes through the plane-2 settings made above.
  VgaSetColourTextRegisters(vga);
}

}  // namespace

std::uint16_t BiosTextSegment() {
  return Bda(bda::kVideoMode) == kMonochromeMode ? kMonoTextSegment : kColourTextSegment;
}

std::uint8_t BiosScreenColumns() { return Bda(bda::kScreenColumns); }

void BiosSetVideoMode(std::uint8_t mode) {
  const bool narrow = mode <= 1;
  SetBda(bda::kVideoMode, mode);
  SetBda(bda::kScreenColumns, narrow ? kNarrowTextColumns : kTextColumns);
  // The column count is a word; its high byte is cleared.
  SetBda(bda::kScreenColumns + 1, 0);
  SetBda(bda::kScreenRowsMinusOne, kTextRows - 1);
  // The monochrome mapping is applied after the font load, which ends by setting the colour text
  // register values.
  LoadStandardFont();
  if (mode == kMonochromeMode) {
    // The monochrome text screen appears at B0000h.
    VgaSetGraphics(TheMachine().vga, gc::kMiscellaneous,
                   (2 << gc::kMemoryMapShift) | gc::kChainOddEven);
  }
  const std::uint16_t segment = BiosTextSegment();
  // Clears kTextColumns * kTextRows cells even in the 40-column modes.
  FillMemoryWord(segment, 0, kTextColumns * kTextRows,
                 static_cast<std::uint16_t>(kBlank | kDefaultAttribute << 8));
  BiosSetCursorType(0x0D, 0x0E);
  BiosSetCursorPosition(0, 0);
}

void BiosSetCursorType(std::uint8_t startLine, std::uint8_t endLine) {
  // The data-area word holds the end line in its low byte and the start line in its high byte;
  // unmasked values are stored, so BiosReadCursor returns exactly what was passed.
  SetBda(bda::kCursorShape, endLine);
  SetBda(bda::kCursorShape + 1, startLine);
  WriteCrtc(crtc::kCursorStart, startLine & (crtc::kScanLineMask | crtc::kCursorDisable));
  WriteCrtc(crtc::kCursorEnd, endLine & crtc::kScanLineMask);
}

void BiosSetCursorPosition(std::uint8_t row, std::uint8_t column) {
  SetBda(bda::kCursorPositionPage0, column);
  SetBda(bda::kCursorPositionPage0 + 1, row);
  // Linear cell index: row 24, column 79 at 80 columns gives 1999, written as high byte 07h and
  // low byte CFh.
  const std::uint16_t location = static_cast<std::uint16_t>(row * BiosScreenColumns() + column);
  WriteCrtc(crtc::kCursorLocationHigh, location >> 8);
  WriteCrtc(crtc::kCursorLocationLow, location & 0xFF);
}

CursorReport BiosReadCursor() {
  return {Bda(bda::kCursorShape + 1), Bda(bda::kCursorShape), Bda(bda::kCursorPositionPage0 + 1),
          Bda(bda::kCursorPositionPage0)};
}

void BiosScrollUp(std::uint8_t lines, std::uint8_t top, std::uint8_t left, std::uint8_t bottom,
                  std::uint8_t right, std::uint8_t attribute) {
  const std::uint16_t segment = BiosTextSegment();
  const int height = bottom - top + 1;
  const int shift = (lines == 0 || lines > height) ? height : lines;
  // Rows go top to bottom, so each source row, which lies below, is read before it is overwritten.
  for (int row = top; row <= bottom; ++row) {
    const auto to = CellOffset(static_cast<std::uint8_t>(row), left);
    // The bottom shift rows have no source inside the window and are blanked.
    if (row + shift > bottom) {
      FillMemoryWord(segment, to, static_cast<std::uint16_t>(right - left + 1),
                     static_cast<std::uint16_t>(kBlank | attribute << 8));
      continue;
    }
    // Only columns left..right are copied; cells outside the window stay as they were.
    for (int column = left; column <= right; ++column) {
      const auto cell = static_cast<std::uint8_t>(column);
      WriteMemoryWord(
          segment, CellOffset(static_cast<std::uint8_t>(row), cell),
          ReadMemoryWord(segment, CellOffset(static_cast<std::uint8_t>(row + shift), cell)));
    }
  }
}

void BiosWriteCharacterAttribute(std::uint8_t character, std::uint8_t attribute) {
  const CursorReport cursor = BiosReadCursor();
  const auto at = CellOffset(cursor.row, cursor.column);
  WriteMemoryByte(BiosTextSegment(), at, character);
  WriteMemoryByte(BiosTextSegment(), static_cast<std::uint16_t>(at + 1), attribute);
}

void BiosWriteString(std::uint8_t row, std::uint8_t column, std::string_view text,
                     std::uint8_t attribute) {
  const std::uint16_t segment = BiosTextSegment();
  auto at = CellOffset(row, column);
  std::array<std::uint16_t, kTextColumns> cells;  // a row's worth at a time
  while (!text.empty()) {
    // At most one row's worth of cells per chunk, so strings longer than the array are written in
    // several chunks.
    const std::size_t count = std::min(text.size(), cells.size());
    for (std::size_t i = 0; i < count; ++i)
      cells[i] = static_cast<std::uint16_t>(static_cast<std::uint8_t>(text[i]) | attribute << 8);
    WriteMemoryWords(segment, at, std::span(cells.data(), count));
    at = static_cast<std::uint16_t>(at + count * 2);
    text.remove_prefix(count);
  }
}

}  // namespace pc
