// The VGA adapter as the processor and the display see it: four 64 KB planes of display memory,
// and the sequencer, graphics controller and CRT controller registers that decide which planes
// a processor access at A0000h..BFFFFh reaches. In a text mode plane 0 holds the characters,
// plane 1 the attributes (reached in odd/even fashion at B8000h) and plane 2 the font, in
// 32-byte slots; the font is reachable only after the registers are switched for it.
#pragma once

#include <array>
#include <cstdint>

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

// A processor access at kVgaWindowBase + offset; offset < kVgaWindowSize.
void VgaHostWrite(VgaAdapter& vga, std::uint32_t offset, std::uint8_t value);
std::uint8_t VgaHostRead(const VgaAdapter& vga, std::uint32_t offset);

// The register values of a colour text mode, as a mode set leaves them.
void VgaSetColourTextRegisters(VgaAdapter& vga);

}  // namespace pc
