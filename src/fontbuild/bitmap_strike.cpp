#include "fontbuild/bitmap_strike.h"

#include "fontbuild/sfnt_file.h"

namespace fontbuild::sfnt {
namespace {

constexpr std::uint32_t kVersion2 = 0x00020000;
constexpr unsigned kBitDepth = 1;
constexpr int kHorizontalMetrics = 1;
// Index format 2: every glyph's image the same size, its metrics once for all; image format 5:
// the rows bit-aligned, with no metrics of their own. At 8 pixels a row that is one byte a row.
constexpr unsigned kIndexFormatSameSize = 2, kImageFormatBitAligned = 5;
constexpr std::uint32_t kImageBytes = kCellHeight * kCellWidth / 8;
constexpr std::size_t kEbdtHeaderSize = 4;
constexpr std::uint32_t kEblcHeaderSize = 8, kSizeRecordSize = 48;

// A strike's line metrics, the same across and down: the cell.
void LineMetrics(Writer& out) {
  out.I8(kCellAscent);
  out.I8(-kCellDescent);
  out.U8(kCellWidth);  // widest advance
  out.I8(1);           // caret slope: upright
  out.I8(0);
  out.I8(0);              // caret offset
  out.I8(0);              // smallest left bearing
  out.I8(0);              // smallest right bearing
  out.I8(kCellAscent);    // highest point
  out.I8(-kCellDescent);  // lowest point
  out.Zeros(2);
}

// Every glyph's metrics: the whole cell, the origin at its baseline.
void GlyphMetrics(Writer& out) {
  out.U8(kCellHeight);
  out.U8(kCellWidth);
  out.I8(0);            // left bearing
  out.I8(kCellAscent);  // top above the baseline
  out.U8(kCellWidth);   // advance
  // Set vertically: centred, its top at the origin.
  out.I8(-kCellWidth / 2);
  out.I8(0);
  out.U8(kCellHeight);
}

}  // namespace

StrikeTables BitmapStrike(const std::vector<OutGlyph>& glyphs) {
  const auto lastGlyph = static_cast<unsigned>(glyphs.size());  // .notdef is glyph 0
  Writer ebdt;
  ebdt.U32(kVersion2);
  ebdt.Zeros(kImageBytes);  // .notdef: blank
  for (const OutGlyph& glyph : glyphs) {
    for (const std::uint8_t row : glyph.rows) ebdt.U8(row);
  }

  constexpr std::uint32_t kArrayOffset = kEblcHeaderSize + kSizeRecordSize;
  constexpr std::uint32_t kArraySize = 8, kSubtableSize = 8 + 4 + 8;
  Writer eblc;
  eblc.U32(kVersion2);
  eblc.U32(1);  // one strike
  eblc.U32(kArrayOffset);
  eblc.U32(kArraySize + kSubtableSize);
  eblc.U32(1);  // one index subtable
  eblc.U32(0);  // colour reference
  LineMetrics(eblc);
  LineMetrics(eblc);
  eblc.U16(0);
  eblc.U16(lastGlyph);
  eblc.U8(kCellHeight);  // pixels per em, across and down
  eblc.U8(kCellHeight);
  eblc.U8(kBitDepth);
  eblc.I8(kHorizontalMetrics);
  // The index subtable array: one entry for all glyphs, its subtable right after it.
  eblc.U16(0);
  eblc.U16(lastGlyph);
  eblc.U32(kArraySize);
  eblc.U16(kIndexFormatSameSize);
  eblc.U16(kImageFormatBitAligned);
  eblc.U32(kEbdtHeaderSize);
  eblc.U32(kImageBytes);
  GlyphMetrics(eblc);
  return {eblc.Take(), ebdt.Take()};
}

}  // namespace fontbuild::sfnt
