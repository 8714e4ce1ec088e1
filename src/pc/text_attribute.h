// A text cell's attribute byte as the adapter reads it with blinking enabled (attribute mode
// control bit 3, set by the mode set): bits 0..3 the foreground colour, bits 4..6 the
// background colour, bit 7 blink (not background intensity).
#pragma once

#include <cstdint>

namespace pc {

inline constexpr std::uint8_t kForegroundMask = 0x0F;
inline constexpr int kBackgroundShift = 4;
inline constexpr std::uint8_t kBackgroundMask = 0x07;  // after the shift
inline constexpr std::uint8_t kBlinkBit = 0x80;
// The background field in place.
inline constexpr std::uint8_t kBackgroundField = kBackgroundMask << kBackgroundShift;

constexpr int ForegroundOf(std::uint8_t attribute) { return attribute & kForegroundMask; }
constexpr int BackgroundOf(std::uint8_t attribute) {
  return (attribute >> kBackgroundShift) & kBackgroundMask;
}
constexpr bool BlinksIn(std::uint8_t attribute) { return (attribute & kBlinkBit) != 0; }

constexpr std::uint8_t AttributeOf(int foreground, int background) {
  return static_cast<std::uint8_t>((foreground & kForegroundMask) |
                                   ((background & kBackgroundMask) << kBackgroundShift));
}

}  // namespace pc
