#include "pc/vga.h"

#include <optional>

namespace pc {
namespace {

struct MemoryMap {
  std::uint32_t base;  // offset from A0000h
  std::uint32_t size;
};

// Miscellaneous register bits 2..3: where display memory appears to the processor.
constexpr auto kMemoryMaps = std::to_array<MemoryMap>({
    /* 0 */ {0x00000, 0x20000},  // A0000h..BFFFFh
    /* 1 */ {0x00000, 0x10000},  // A0000h..AFFFFh
    /* 2 */ {0x10000, 0x08000},  // B0000h..B7FFFh
    /* 3 */ {0x18000, 0x08000},  // B8000h..BFFFFh
});
static_assert(kMemoryMaps.size() == 4);

// The address within the mapped aperture, or nothing when the access is not decoded.
std::optional<std::uint32_t> DecodeAddress(const VgaAdapter& vga, std::uint32_t offset) {
  const auto select =
      (vga.graphics[gc::kMiscellaneous] & gc::kMemoryMapMask) >> gc::kMemoryMapShift;
  const MemoryMap& map = kMemoryMaps[select];
  if (offset < map.base || offset >= map.base + map.size) return std::nullopt;
  return (offset - map.base) & (kPlaneSize - 1);
}

}  // namespace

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

// Writes reach the planes enabled in Map Mask. With odd/even addressing (Memory Mode bit 2
// clear) an even address reaches planes 0 and 2, an odd one planes 1 and 3, both at the even
// address; that is how characters and attributes interleave at B8000h.
void VgaHostWrite(VgaAdapter& vga, std::uint32_t offset, std::uint8_t value) {
  const auto address = DecodeAddress(vga, offset);
  if (!address) return;
  std::uint8_t planeMask = vga.sequencer[seq::kMapMask] & 0x0F;
  std::uint32_t planeOffset = *address;
  if (!(vga.sequencer[seq::kMemoryMode] & seq::kOddEvenDisable)) {
    planeMask &= (*address & 1) ? 0b1010 : 0b0101;
    planeOffset &= ~1u;
  }
  for (int plane = 0; plane < kPlaneCount; ++plane) {
    if (planeMask & (1u << plane)) {
      vga.planes[plane][planeOffset] = value;
      ++vga.planeGeneration[plane];
    }
  }
}

// Read mode 0: the byte of the plane that Read Map Select names; with host odd/even on, address
// bit 0 chooses between the two planes of the selected pair.
std::uint8_t VgaHostRead(const VgaAdapter& vga, std::uint32_t offset) {
  const auto address = DecodeAddress(vga, offset);
  if (!address) return 0xFF;
  int plane = vga.graphics[gc::kReadMapSelect] & 0x03;
  std::uint32_t planeOffset = *address;
  if (vga.graphics[gc::kGraphicsMode] & gc::kHostOddEven) {
    plane = (plane & 0b10) | static_cast<int>(*address & 1);
    planeOffset &= ~1u;
  }
  return vga.planes[plane][planeOffset];
}

void VgaSetColourTextRegisters(VgaAdapter& vga) {
  vga.sequencer[seq::kMapMask] = 0x03;
  vga.sequencer[seq::kMemoryMode] = seq::kExtendedMemory;
  vga.graphics[gc::kReadMapSelect] = 0x00;
  vga.graphics[gc::kGraphicsMode] = gc::kHostOddEven;
  vga.graphics[gc::kMiscellaneous] = (3 << gc::kMemoryMapShift) | gc::kChainOddEven;
}

}  // namespace pc
