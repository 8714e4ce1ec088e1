// The VGA adapter as the processor and the display see it: four 64 KB planes of display memory,
// and the sequencer, graphics controller and CRT controller registers that decide which planes
// a processor access at A0000h..BFFFFh reaches. In a text mode plane 0 holds the characters,
// plane 1 the attributes (reached in odd/even fashion at B8000h) and plane 2 the font, in
// 32-byte slots; the font is reachable only after the registers are switched for it.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <optional>

#include "pc/glyph.h"
#include "pc/ports.h"

namespace pc {

inline constexpr std::uint32_t kVgaWindowBase = 0xA0000;
inline constexpr std::uint32_t kVgaWindowSize = 0x20000;
inline constexpr std::uint32_t kPlaneSize = 0x10000;
inline constexpr int kPlaneCount = 4;
inline constexpr int kCharacterPlane = 0;
inline constexpr int kAttributePlane = 1;
inline constexpr int kFontPlane = 2;
inline constexpr std::uint32_t kFontSlotSize = 32;

struct VgaAdapter {
  std::uint8_t sequencerIndex = 0;
  std::array<std::uint8_t, seq::kRegisterCount> sequencer{};
  std::uint8_t graphicsIndex = 0;
  std::array<std::uint8_t, gc::kRegisterCount> graphics{};
  std::uint8_t crtcIndex = 0;
  std::array<std::uint8_t, crtc::kRegisterCount> crtc{};
  std::array<std::array<std::uint8_t, kPlaneSize>, kPlaneCount> planes{};
  // Bumped by every store into a plane or a cursor register, so that a front end redraws only
  // what may have changed.
  std::array<std::uint64_t, kPlaneCount> planeGeneration{};
  std::uint64_t cursorGeneration = 0;
};

void VgaWritePort(VgaAdapter& vga, std::uint16_t port, std::uint8_t value);
std::uint8_t VgaReadPort(const VgaAdapter& vga, std::uint16_t port);

struct MemoryMap {
  std::uint32_t base;  // offset from A0000h
  std::uint32_t size;
};

// Miscellaneous register bits 2..3: where display memory appears to the processor.
inline constexpr auto kMemoryMaps = std::to_array<MemoryMap>({
    /* 0 */ {0x00000, 0x20000},  // A0000h..BFFFFh
    /* 1 */ {0x00000, 0x10000},  // A0000h..AFFFFh
    /* 2 */ {0x10000, 0x08000},  // B0000h..B7FFFh
    /* 3 */ {0x18000, 0x08000},  // B8000h..BFFFFh
});
static_assert(kMemoryMaps.size() == 4);

// The address within the mapped aperture of a processor access at kVgaWindowBase + offset, or
// nothing when the access is not decoded.
inline std::optional<std::uint32_t> DecodeAddress(const VgaAdapter& vga, std::uint32_t offset) {
  const auto select =
      (vga.graphics[gc::kMiscellaneous] & gc::kMemoryMapMask) >> gc::kMemoryMapShift;
  const MemoryMap& map = kMemoryMaps[select];
  if (offset < map.base || offset >= map.base + map.size) return std::nullopt;
  return (offset - map.base) & (kPlaneSize - 1);
}

// A processor access at kVgaWindowBase + offset; offset < kVgaWindowSize. The write is inline:
// every character the program shows goes through it, two bytes at a time.
//
// Writes reach the planes enabled in Map Mask. With odd/even addressing (Memory Mode bit 2
// clear) an even address reaches planes 0 and 2, an odd one planes 1 and 3, both at the even
// address; that is how characters and attributes interleave at B8000h.
inline void VgaHostWrite(VgaAdapter& vga, std::uint32_t offset, std::uint8_t value) {
  const auto address = DecodeAddress(vga, offset);
  if (!address) return;
  std::uint8_t planeMask = vga.sequencer[seq::kMapMask] & 0x0F;
  std::uint32_t planeOffset = *address;
  if (!(vga.sequencer[seq::kMemoryMode] & seq::kOddEvenDisable)) {
    planeMask &= (*address & 1) ? 0b1010 : 0b0101;
    planeOffset &= ~1u;
  }
  // Only the enabled planes, lowest first: one or two of the four in text mode.
  for (unsigned mask = planeMask; mask != 0; mask &= mask - 1) {
    const int plane = std::countr_zero(mask);
    vga.planes[plane][planeOffset] = value;
    ++vga.planeGeneration[plane];
  }
}
std::uint8_t VgaHostRead(const VgaAdapter& vga, std::uint32_t offset);

// The register values of a colour text mode, as a mode set leaves them.
void VgaSetColourTextRegisters(VgaAdapter& vga);

}  // namespace pc
