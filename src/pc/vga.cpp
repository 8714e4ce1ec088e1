#include "pc/vga.h"

namespace pc {

void VgaWritePort(VgaAdapter& vga, std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case kSequencerIndexPort:
      vga.sequencerIndex = value;
      break;
    case kSequencerDataPort:
      if (vga.sequencerIndex < vga.sequencer.size()) vga.sequencer[vga.sequencerIndex] = value;
      break;
    case kGraphicsIndexPort:
      vga.graphicsIndex = value;
      break;
    case kGraphicsDataPort:
      if (vga.graphicsIndex < vga.graphics.size()) vga.graphics[vga.graphicsIndex] = value;
      break;
    case kCrtcIndexPort:
      vga.crtcIndex = value;
      break;
    case kCrtcDataPort:
      if (vga.crtcIndex < vga.crtc.size()) {
        vga.crtc[vga.crtcIndex] = value;
        ++vga.cursorGeneration;
      }
      break;
    default:
      break;
  }
}

std::uint8_t VgaReadPort(const VgaAdapter& vga, std::uint16_t port) {
  switch (port) {
    case kSequencerIndexPort:
      return vga.sequencerIndex;
    case kSequencerDataPort:
      return vga.sequencerIndex < vga.sequencer.size() ? vga.sequencer[vga.sequencerIndex] : 0xFF;
    case kGraphicsIndexPort:
      return vga.graphicsIndex;
    case kGraphicsDataPort:
      return vga.graphicsIndex < vga.graphics.size() ? vga.graphics[vga.graphicsIndex] : 0xFF;
    case kCrtcIndexPort:
      return vga.crtcIndex;
    case kCrtcDataPort:
      return vga.crtcIndex < vga.crtc.size() ? vga.crtc[vga.crtcIndex] : 0xFF;
    default:
      return 0xFF;
  }
}

void VgaSetColourTextRegisters(VgaAdapter& vga) {
  vga.sequencer[seq::kMapMask] = 0x03;
  vga.sequencer[seq::kMemoryMode] = seq::kExtendedMemory;
  vga.graphics[gc::kReadMapSelect] = 0x00;
  vga.graphics[gc::kGraphicsMode] = gc::kHostOddEven;
  vga.graphics[gc::kMiscellaneous] = (3 << gc::kMemoryMapShift) | gc::kChainOddEven;
}

}  // namespace pc
