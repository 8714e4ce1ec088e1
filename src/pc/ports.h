// I/O port numbers and register indexes of the VGA that the platform models.
#pragma once

#include <cstdint>

namespace pc {

// Sequencer: index at 3C4h, data at 3C5h.
inline constexpr std::uint16_t kSequencerIndexPort = 0x3C4;
inline constexpr std::uint16_t kSequencerDataPort = 0x3C5;
// Graphics controller: index at 3CEh, data at 3CFh.
inline constexpr std::uint16_t kGraphicsIndexPort = 0x3CE;
inline constexpr std::uint16_t kGraphicsDataPort = 0x3CF;
// CRT controller of a colour mode: index at 3D4h, data at 3D5h.
inline constexpr std::uint16_t kCrtcIndexPort = 0x3D4;
inline constexpr std::uint16_t kCrtcDataPort = 0x3D5;

namespace seq {
inline constexpr std::uint8_t kMapMask = 0x02;
inline constexpr std::uint8_t kMemoryMode = 0x04;
inline constexpr std::uint8_t kRegisterCount = 5;
// Memory Mode bits.
inline constexpr std::uint8_t kExtendedMemory = 0x02;
inline constexpr std::uint8_t kOddEvenDisable = 0x04;  // set: host addresses run straight on
}  // namespace seq

namespace gc {
inline constexpr std::uint8_t kReadMapSelect = 0x04;
inline constexpr std::uint8_t kGraphicsMode = 0x05;
inline constexpr std::uint8_t kMiscellaneous = 0x06;
inline constexpr std::uint8_t kRegisterCount = 9;
// Graphics Mode bits.
inline constexpr std::uint8_t kHostOddEven = 0x10;
// Miscellaneous: bits 2..3 select where the adapter's memory appears to the processor.
inline constexpr std::uint8_t kMemoryMapShift = 2;
inline constexpr std::uint8_t kMemoryMapMask = 0x0C;
inline constexpr std::uint8_t kChainOddEven = 0x02;
}  // namespace gc

namespace crtc {
inline constexpr std::uint8_t kCursorStart = 0x0A;
inline constexpr std::uint8_t kCursorEnd = 0x0B;
inline constexpr std::uint8_t kCursorLocationHigh = 0x0E;
inline constexpr std::uint8_t kCursorLocationLow = 0x0F;
inline constexpr std::uint8_t kRegisterCount = 0x19;
inline constexpr std::uint8_t kCursorDisable = 0x20;  // Cursor Start bit 5
inline constexpr std::uint8_t kScanLineMask = 0x1F;
}  // namespace crtc

}  // namespace pc
