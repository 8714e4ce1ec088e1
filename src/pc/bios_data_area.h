// The BIOS data area at segment 0040h: the fields the platform's BIOS keeps there.
#pragma once

#include <cstdint>

namespace pc {

inline constexpr std::uint16_t kBiosDataSegment = 0x0040;
inline constexpr std::uint16_t kBiosDataSize = 0x100;

// clang-format off
namespace bda {
inline constexpr std::uint16_t kShiftFlags = 0x17;          // bit 0 right Shift, bit 1 left Shift
inline constexpr std::uint16_t kShiftFlags2 = 0x18;
inline constexpr std::uint16_t kKeyboardHead = 0x1A;        // word: offset of the next key to read
inline constexpr std::uint16_t kKeyboardTail = 0x1C;        // word: offset of the next free slot
inline constexpr std::uint16_t kKeyboardBufferFirst = 0x1E; // 16 two-byte slots, 1Eh..3Dh
inline constexpr std::uint16_t kKeyboardBufferEnd = 0x3E;   // one past the last slot
inline constexpr std::uint16_t kVideoMode = 0x49;
inline constexpr std::uint16_t kScreenColumns = 0x4A;       // word
inline constexpr std::uint16_t kCursorPositionPage0 = 0x50; // column byte, then row byte
inline constexpr std::uint16_t kCursorShape = 0x60;         // end scan line, then start scan line
inline constexpr std::uint16_t kKeyboardBufferStart = 0x80; // word: 001Eh
inline constexpr std::uint16_t kKeyboardBufferLimit = 0x82; // word: 003Eh
inline constexpr std::uint16_t kScreenRowsMinusOne = 0x84;

inline constexpr std::uint8_t kRightShift = 0x01;
inline constexpr std::uint8_t kLeftShift = 0x02;
inline constexpr std::uint8_t kCtrl = 0x04;
inline constexpr std::uint8_t kAlt = 0x08;
inline constexpr int kKeyboardSlots = (kKeyboardBufferEnd - kKeyboardBufferFirst) / 2;
static_assert(kKeyboardSlots == 16);
// clang-format on
}  // namespace bda

}  // namespace pc
