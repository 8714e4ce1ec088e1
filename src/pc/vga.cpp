/*
 * Stores the sequencer and graphics registers a colour text mode uses, so characters and
 * attributes interleave in planes 0 and 1 at B8000h.
 */
#include "pc/vga.h"

namespace pc {

void VgaSetColourTextRegisters(VgaAdapter& vga) {
  VgaSetSequencer(vga, seq::kMapMask, 0x03);
  VgaSetSequencer(vga, seq::kMemoryMode, seq::kExtendedMemory);
  VgaSetGraphics(vga, gc::kReadMapSelect, 0x00);
  VgaSetGraphics(vga, gc::kGraphicsMode, gc::kHostOddEven);
  // Map select 3 places the aperture at B8000h..BFFFFh, so A0000h no longer reaches the font.
  VgaSetGraphics(vga, gc::kMiscellaneous, (3 << gc::kMemoryMapShift) | gc::kChainOddEven);
}

}  // namespace pc
