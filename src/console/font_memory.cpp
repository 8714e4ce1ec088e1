#include "console/console.h"
#include "pc/machine.h"
#include "pc/ports.h"

namespace {

constexpr std::uint16_t kFontSegment = 0xA000;
constexpr std::uint16_t kSlotSize = 32;
constexpr std::uint8_t kReadFromFont = 1;

// Each word: register index in the low byte, value in the high byte.
constexpr std::uint16_t IndexValue(std::uint8_t index, std::uint8_t value) {
  return static_cast<std::uint16_t>((value << 8) | index);
}

// Plane 2 alone, addresses straight through it, at A0000h.
void SwitchToFontAccess() {
  pc::OutWord(pc::kSequencerIndexPort, IndexValue(pc::seq::kMapMask, 0x04));
  pc::OutWord(pc::kSequencerIndexPort, IndexValue(pc::seq::kMemoryMode, 0x07));
  pc::OutWord(pc::kGraphicsIndexPort, IndexValue(pc::gc::kReadMapSelect, 0x02));
  pc::OutWord(pc::kGraphicsIndexPort, IndexValue(pc::gc::kGraphicsMode, 0x00));
  pc::OutWord(pc::kGraphicsIndexPort, IndexValue(pc::gc::kMiscellaneous, 0x00));
}

// Planes 0 and 1 in odd/even fashion at B8000h: the values of a colour text mode, whatever
// the registers held before.
void SwitchToColourText() {
  pc::OutWord(pc::kSequencerIndexPort, IndexValue(pc::seq::kMapMask, 0x03));
  pc::OutWord(pc::kSequencerIndexPort, IndexValue(pc::seq::kMemoryMode, 0x03));
  pc::OutWord(pc::kGraphicsIndexPort, IndexValue(pc::gc::kReadMapSelect, 0x00));
  pc::OutWord(pc::kGraphicsIndexPort, IndexValue(pc::gc::kGraphicsMode, 0x10));
  pc::OutWord(pc::kGraphicsIndexPort, IndexValue(pc::gc::kMiscellaneous, 0x0E));
}

}  // namespace

void TransferGlyph(std::uint8_t code, pc::Glyph& buffer, std::uint8_t direction) {
  const auto slot = static_cast<std::uint16_t>(code * kSlotSize);
  SwitchToFontAccess();
  for (std::uint16_t i = 0; i < buffer.size(); i += 2) {
    const auto at = static_cast<std::uint16_t>(slot + i);
    if (direction == kReadFromFont) {
      const std::uint16_t word = pc::ReadMemoryWord(kFontSegment, at);
      buffer[i] = static_cast<std::uint8_t>(word & 0xFF);
      buffer[i + 1] = static_cast<std::uint8_t>(word >> 8);
    } else {
      pc::WriteMemoryWord(kFontSegment, at,
                          static_cast<std::uint16_t>(buffer[i] | (buffer[i + 1] << 8)));
    }
  }
  SwitchToColourText();
}
