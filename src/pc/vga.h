// The VGA adapter as the processor and the display see it: four 64 KB planes of display memory,
// and the sequencer, graphics controller and CRT controller registers that decide which planes
// a processor access at A0000h..BFFFFh reaches. In a text mode plane 0 holds the characters,
// plane 1 the attributes (reached in odd/even fashion at B8000h) and plane 2 the font, in
// 32-byte slots; the font is reachable only after the registers are switched for it.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <span>

#include "pc/display_memory.h"
#include "pc/glyph.h"
#include "pc/ports.h"

namespace pc {

inline constexpr std::uint32_t kVgaWindowBase = 0xA0000;
inline constexpr std::uint32_t kVgaWindowSize = 0x20000;
inline constexpr int kCharacterPlane = 0;
inline constexpr int kAttributePlane = 1;
inline constexpr int kFontPlane = 2;
inline constexpr std::uint32_t kFontSlotSize = 32;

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

using SequencerRegisters = std::array<std::uint8_t, seq::kRegisterCount>;
using GraphicsRegisters = std::array<std::uint8_t, gc::kRegisterCount>;

// Where a processor access at kVgaWindowBase + offset lands, as the sequencer and graphics
// controller registers decide it: worked out whenever one of them is stored, so that an access,
// made for every character the program shows, costs one range check and a look-up by address
// bit 0 instead of decoding five registers.
//
// The Miscellaneous register's map select places the aperture; an address in it reaches byte
// (address mod 64 KB) of the planes. Writes reach the planes enabled in Map Mask; with odd/even
// addressing (Memory Mode bit 2 clear) an even address reaches planes 0 and 2, an odd one planes
// 1 and 3, both at the even address: that is how characters and attributes interleave at B8000h.
// Reads (read mode 0) return the plane that Read Map Select names; with host odd/even on
// (Graphics Mode bit 4), address bit 0 chooses between the two planes of the selected pair, again
// at the even address.
struct VgaHostRouting {
  std::uint32_t apertureBase;  // offsets from A0000h
  std::uint32_t apertureSize;
  std::uint32_t writeOffsetMask;  // the address bits that pick the byte within a plane
  std::uint32_t readOffsetMask;
  std::array<std::uint8_t, 2> writePlanes;  // by address bit 0: a mask of planes
  std::array<std::uint8_t, 2> readPlane;    // by address bit 0: a plane number

  friend bool operator==(const VgaHostRouting&, const VgaHostRouting&) = default;
};

constexpr VgaHostRouting RouteHostAccess(const SequencerRegisters& sequencer,
                                         const GraphicsRegisters& graphics) {
  constexpr std::uint32_t kWithinPlane = kPlaneSize - 1;
  constexpr std::uint32_t kEvenAddress = kWithinPlane & ~1u;
  constexpr std::uint8_t kEvenPlanes = 0b0101, kOddPlanes = 0b1010;
  const MemoryMap& map =
      kMemoryMaps[(graphics[gc::kMiscellaneous] & gc::kMemoryMapMask) >> gc::kMemoryMapShift];
  const auto mapMask = static_cast<std::uint8_t>(sequencer[seq::kMapMask] & 0x0F);
  const bool writeOddEven = !(sequencer[seq::kMemoryMode] & seq::kOddEvenDisable);
  const auto selected = static_cast<std::uint8_t>(graphics[gc::kReadMapSelect] & 0x03);
  const bool readOddEven = graphics[gc::kGraphicsMode] & gc::kHostOddEven;
  const auto pair = static_cast<std::uint8_t>(selected & 0b10);
  return {
      .apertureBase = map.base,
      .apertureSize = map.size,
      .writeOffsetMask = writeOddEven ? kEvenAddress : kWithinPlane,
      .readOffsetMask = readOddEven ? kEvenAddress : kWithinPlane,
      .writePlanes = writeOddEven ? std::array{static_cast<std::uint8_t>(mapMask & kEvenPlanes),
                                               static_cast<std::uint8_t>(mapMask & kOddPlanes)}
                                  : std::array{mapMask, mapMask},
      .readPlane = readOddEven ? std::array{pair, static_cast<std::uint8_t>(pair | 1)}
                               : std::array{selected, selected},
  };
}

// The sequencer's and graphics controller's registers are stored only through VgaWritePort,
// VgaSetSequencer and VgaSetGraphics, which keep the routing in step with them.
struct VgaAdapter {
  std::uint8_t sequencerIndex = 0;
  SequencerRegisters sequencer{};
  std::uint8_t graphicsIndex = 0;
  GraphicsRegisters graphics{};
  std::uint8_t crtcIndex = 0;
  std::array<std::uint8_t, crtc::kRegisterCount> crtc{};
  VgaHostRouting routing = RouteHostAccess(sequencer, graphics);
  DisplayMemory planes;
  // Bumped by every store into a plane or a cursor register, so that a front end redraws only
  // what may have changed.
  std::array<std::uint64_t, kPlaneCount> planeGeneration{};
  std::uint64_t cursorGeneration = 0;
};

// A register index past the modelled ones stores nothing.
inline void VgaSetSequencer(VgaAdapter& vga, std::uint8_t index, std::uint8_t value) {
  if (index >= vga.sequencer.size()) return;
  vga.sequencer[index] = value;
  vga.routing = RouteHostAccess(vga.sequencer, vga.graphics);
}

inline void VgaSetGraphics(VgaAdapter& vga, std::uint8_t index, std::uint8_t value) {
  if (index >= vga.graphics.size()) return;
  vga.graphics[index] = value;
  vga.routing = RouteHostAccess(vga.sequencer, vga.graphics);
}

// The adapter's index and data ports. Inline: the BIOS moves the cursor through them for every
// character the program writes.
inline void VgaWritePort(VgaAdapter& vga, std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case kSequencerIndexPort:
      vga.sequencerIndex = value;
      break;
    case kSequencerDataPort:
      VgaSetSequencer(vga, vga.sequencerIndex, value);
      break;
    case kGraphicsIndexPort:
      vga.graphicsIndex = value;
      break;
    case kGraphicsDataPort:
      VgaSetGraphics(vga, vga.graphicsIndex, value);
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

inline std::uint8_t VgaReadPort(const VgaAdapter& vga, std::uint16_t port) {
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

// The address within the mapped aperture of a processor access at kVgaWindowBase + offset, or
// nothing when the access is not decoded.
inline std::optional<std::uint32_t> DecodeAddress(const VgaAdapter& vga, std::uint32_t offset) {
  // Below the aperture the difference wraps past its size.
  const std::uint32_t address = offset - vga.routing.apertureBase;
  if (address >= vga.routing.apertureSize) return std::nullopt;
  return address & (kPlaneSize - 1);
}

// A processor access at kVgaWindowBase + offset; offset < kVgaWindowSize, routed as
// VgaHostRouting tells. Always inlined: every character the program shows goes through them, and
// a copy of its own per caller's file could be any file's, however optimised and instrumented.
[[gnu::always_inline]] inline void VgaHostWrite(VgaAdapter& vga, std::uint32_t offset,
                                                std::uint8_t value) {
  const VgaHostRouting& route = vga.routing;
  const std::uint32_t address = offset - route.apertureBase;
  if (address >= route.apertureSize) return;
  const std::uint32_t planeOffset = address & route.writeOffsetMask;
  // Only the enabled planes, lowest first: one or two of the four in text mode.
  for (unsigned mask = route.writePlanes[address & 1]; mask != 0; mask &= mask - 1) {
    const int plane = std::countr_zero(mask);
    vga.planes[plane][planeOffset] = value;
    ++vga.planeGeneration[plane];
  }
}

[[gnu::always_inline]] inline std::uint8_t VgaHostRead(const VgaAdapter& vga,
                                                       std::uint32_t offset) {
  const VgaHostRouting& route = vga.routing;
  const std::uint32_t address = offset - route.apertureBase;
  if (address >= route.apertureSize) return 0xFF;
  return vga.planes[route.readPlane[address & 1]][address & route.readOffsetMask];
}

// A run of bytes at consecutive addresses from kVgaWindowBase + offset, as a string move
// (REP MOVSB) writes them: the same as writing them one at a time. With odd/even addressing off
// and the run decoded whole, each enabled plane takes it in one copy; else byte by byte.
inline void VgaHostWriteRun(VgaAdapter& vga, std::uint32_t offset,
                            std::span<const std::uint8_t> bytes) {
  const auto first = DecodeAddress(vga, offset);
  const auto last = DecodeAddress(vga, offset + static_cast<std::uint32_t>(bytes.size()) - 1);
  const bool sequential = (vga.routing.writeOffsetMask & 1) != 0;  // odd/even addressing off
  if (bytes.empty() || !sequential || !first || !last || *last < *first) {
    for (std::size_t i = 0; i < bytes.size(); ++i)
      VgaHostWrite(vga, offset + static_cast<std::uint32_t>(i), bytes[i]);
    return;
  }
  for (unsigned mask = vga.routing.writePlanes[0]; mask != 0; mask &= mask - 1) {
    const int plane = std::countr_zero(mask);
    std::copy(bytes.begin(), bytes.end(), vga.planes[plane].begin() + *first);
    vga.planeGeneration[plane] += bytes.size();
  }
}

// Where a run of size bytes from kVgaWindowBase + offset starts in the planes, when the routing
// takes it whole: inside the aperture, not wrapping at the planes' end, from an even address in
// odd/even addressing (an odd offset mask). Nothing otherwise.
inline std::optional<std::uint32_t> OddEvenRunStart(std::uint32_t offsetMask,
                                                    const VgaHostRouting& route,
                                                    std::uint32_t offset, std::uint32_t size) {
  const std::uint32_t first = offset - route.apertureBase;
  const bool inside = first < route.apertureSize && size <= route.apertureSize - first;
  if (!inside || (offsetMask & 1) != 0 || (first & 1) != 0 ||
      (first & (kPlaneSize - 1)) + size > kPlaneSize)
    return std::nullopt;
  return first & offsetMask;
}

// count words at consecutive word addresses from kVgaWindowBase + offset, the i-th being
// wordAt(i): the same as writing their bytes one at a time, low byte first. In odd/even
// addressing with the run taken whole, the low bytes go straight into the even planes and the
// high bytes into the odd ones, every other byte of each; else byte by byte.
template <typename WordAt>
void VgaHostStoreWords(VgaAdapter& vga, std::uint32_t offset, std::uint32_t count, WordAt wordAt) {
  const std::uint32_t size = count * 2;
  const auto start = OddEvenRunStart(vga.routing.writeOffsetMask, vga.routing, offset, size);
  if (count == 0 || !start) {
    for (std::uint32_t i = 0; i < size; ++i) {
      const std::uint16_t word = wordAt(i / 2);
      VgaHostWrite(vga, offset + i, static_cast<std::uint8_t>(i % 2 ? word >> 8 : word & 0xFF));
    }
    return;
  }
  for (const unsigned half : {0u, 1u}) {  // the even planes take the low bytes
    for (unsigned mask = vga.routing.writePlanes[half]; mask != 0; mask &= mask - 1) {
      const int plane = std::countr_zero(mask);
      std::uint8_t* const bytes = vga.planes[plane].data() + *start;
      for (std::uint32_t i = 0; i < count; ++i)
        bytes[i * 2] = static_cast<std::uint8_t>(wordAt(i) >> (half * 8));
      vga.planeGeneration[plane] += count;
    }
  }
}

// Words at consecutive word addresses from kVgaWindowBase + offset, as a string move of words
// (REP MOVSW) writes them.
inline void VgaHostWriteWords(VgaAdapter& vga, std::uint32_t offset,
                              std::span<const std::uint16_t> words) {
  VgaHostStoreWords(vga, offset, static_cast<std::uint32_t>(words.size()),
                    [words](std::uint32_t i) { return words[i]; });
}

// The same word at count consecutive word addresses from kVgaWindowBase + offset, as a string
// store (REP STOSW) leaves them.
inline void VgaHostFillWord(VgaAdapter& vga, std::uint32_t offset, std::uint32_t count,
                            std::uint16_t value) {
  VgaHostStoreWords(vga, offset, count, [value](std::uint32_t) { return value; });
}

// Words read from consecutive word addresses from kVgaWindowBase + offset, as a string move of
// words from display memory reads them: the same as reading their bytes one at a time. With host
// odd/even on and the run taken whole, the low bytes come from the selected pair's even plane and
// the high bytes from its odd one; else byte by byte.
inline void VgaHostReadWords(const VgaAdapter& vga, std::uint32_t offset,
                             std::span<std::uint16_t> words) {
  const auto size = static_cast<std::uint32_t>(words.size() * 2);
  const auto start = OddEvenRunStart(vga.routing.readOffsetMask, vga.routing, offset, size);
  if (words.empty() || !start) {
    for (std::uint32_t i = 0; i < size; i += 2) {
      words[i / 2] = static_cast<std::uint16_t>(VgaHostRead(vga, offset + i) |
                                                VgaHostRead(vga, offset + i + 1) << 8);
    }
    return;
  }
  const std::uint8_t* const low = vga.planes[vga.routing.readPlane[0]].data() + *start;
  const std::uint8_t* const high = vga.planes[vga.routing.readPlane[1]].data() + *start;
  for (std::size_t i = 0; i < words.size(); ++i)
    words[i] = static_cast<std::uint16_t>(low[i * 2] | high[i * 2] << 8);
}

// The register values of a colour text mode, as a mode set leaves them.
void VgaSetColourTextRegisters(VgaAdapter& vga);

}  // namespace pc
