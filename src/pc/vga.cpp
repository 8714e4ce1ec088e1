#include "pc/vga.h"

namespace pc {

void VgaSetColourTextRegisters(VgaAdapter& vga) {
  vga.sequencer[seq::kMapMask] = 0x03;
  vga.sequencer[seq::kMemoryMode] = seq::kExtendedMemory;
  vga.graphics[gc::kReadMapSelect] = 0x00;
  vga.graphics[gc::kGraphicsMode] = gc::kHostOddEven;
  vga.graphics[gc::kMiscellaneous] = (3 << gc::kMemoryMapShift) | gc::kChainOddEven;
}

}  // namespace pc
