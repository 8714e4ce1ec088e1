#include "pc/display.h"

#include "pc/machine.h"

namespace pc {

// The adapter fetches cell n's character from plane 0 and its attribute from plane 1, both at
// address 2n: the even address the odd/even write path stores them under.
DisplayCell ReadDisplayCell(int column, int row) {
  const VgaAdapter& vga = TheMachine().vga;
  const std::uint32_t address = static_cast<std::uint32_t>(row * kDisplayColumns + column) * 2;
  return {vga.planes[kCharacterPlane][address], vga.planes[kAttributePlane][address]};
}

Glyph ReadDisplayGlyph(std::uint8_t code) {
  const VgaAdapter& vga = TheMachine().vga;
  Glyph rows{};
  for (int line = 0; line < kGlyphHeight; ++line)
    rows[line] = vga.planes[kFontPlane][code * kFontSlotSize + line];
  return rows;
}

// In one pass over the two planes: front ends and checks read the whole page often.
DisplayScreen ReadDisplayScreen() {
  const VgaAdapter& vga = TheMachine().vga;
  const auto& characters = vga.planes[kCharacterPlane];
  const auto& attributes = vga.planes[kAttributePlane];
  DisplayScreen cells{};
  for (std::size_t cell = 0; cell < cells.size(); ++cell)
    cells[cell] = {characters[cell * 2], attributes[cell * 2]};
  return cells;
}

DisplayFont ReadDisplayFont() {
  DisplayFont font{};
  for (std::size_t code = 0; code < font.size(); ++code)
    font[code] = ReadDisplayGlyph(static_cast<std::uint8_t>(code));
  return font;
}

DisplayCursor ReadDisplayCursor() {
  const VgaAdapter& vga = TheMachine().vga;
  const int location =
      (vga.crtc[crtc::kCursorLocationHigh] << 8) | vga.crtc[crtc::kCursorLocationLow];
  const std::uint8_t start = vga.crtc[crtc::kCursorStart] & crtc::kScanLineMask;
  const std::uint8_t end = vga.crtc[crtc::kCursorEnd] & crtc::kScanLineMask;
  const bool disabled = vga.crtc[crtc::kCursorStart] & crtc::kCursorDisable;
  const bool visible = !disabled && start <= end && start < kGlyphHeight &&
                       location < kDisplayColumns * kDisplayRows;
  return {location % kDisplayColumns, location / kDisplayColumns, start, end, visible};
}

DisplayGenerations ReadDisplayGenerations() {
  const VgaAdapter& vga = TheMachine().vga;
  return {vga.planeGeneration[kCharacterPlane] + vga.planeGeneration[kAttributePlane],
          vga.planeGeneration[kFontPlane], vga.cursorGeneration};
}

}  // namespace pc
