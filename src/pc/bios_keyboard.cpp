#include "pc/bios_keyboard.h"

#include "pc/machine.h"

namespace pc {
namespace {

constexpr std::uint16_t kBreakKeyCode = 0x0000;

std::uint16_t BdaWord(std::uint16_t at) { return ReadMemoryWord(kBiosDataSegment, at); }
void SetBdaWord(std::uint16_t at, std::uint16_t v) { WriteMemoryWord(kBiosDataSegment, at, v); }

std::uint16_t NextSlot(std::uint16_t slot) {
  slot = static_cast<std::uint16_t>(slot + 2);
  return slot >= BdaWord(bda::kKeyboardBufferLimit) ? BdaWord(bda::kKeyboardBufferStart) : slot;
}

int SlotIndex(std::uint16_t slot) {
  return ((slot - bda::kKeyboardBufferFirst) / 2) & (bda::kKeyboardSlots - 1);
}

bool BufferEmpty() { return BdaWord(bda::kKeyboardHead) == BdaWord(bda::kKeyboardTail); }

// What the keyboard interrupt does: moves typed keys into the buffer while it has room. The
// buffer holds one key less than its slots, since head == tail means empty.
void DeliverTypedKeys() {
  Machine& m = TheMachine();
  while (!m.hostKeystrokes.empty()) {
    const std::uint16_t tail = BdaWord(bda::kKeyboardTail);
    const std::uint16_t next = NextSlot(tail);
    if (next == BdaWord(bda::kKeyboardHead)) return;
    const PendingKeystroke key = m.hostKeystrokes.front();
    m.hostKeystrokes.pop_front();
    WriteMemoryWord(kBiosDataSegment, tail, key.code);
    m.slotShiftFlags[SlotIndex(tail)] = key.shiftFlags;
    SetBdaWord(bda::kKeyboardTail, next);
  }
}

}  // namespace

std::uint16_t BiosReadKeystroke() {
  Machine& m = TheMachine();
  DeliverTypedKeys();
  while (BufferEmpty()) {
    // Ctrl+Break ends the wait with the code 0000h, as the BIOS's break handler stores it, so
    // that the console acts on the break instead of waiting for another key.
    if (m.breakPending) return kBreakKeyCode;
    if (m.host) m.host->Idle(IdleKind::kWait, std::chrono::milliseconds(100));
    DeliverTypedKeys();
  }
  const std::uint16_t head = BdaWord(bda::kKeyboardHead);
  const std::uint16_t code = ReadMemoryWord(kBiosDataSegment, head);
  if (const auto flags = m.slotShiftFlags[SlotIndex(head)]) {
    const std::uint8_t held = ReadMemoryByte(kBiosDataSegment, bda::kShiftFlags);
    WriteMemoryByte(kBiosDataSegment, bda::kShiftFlags,
                    static_cast<std::uint8_t>((held & 0xF0) | (*flags & 0x0F)));
  }
  SetBdaWord(bda::kKeyboardHead, NextSlot(head));
  DeliverTypedKeys();
  return code;
}

std::optional<std::uint16_t> BiosPeekKeystroke() {
  DeliverTypedKeys();
  if (BufferEmpty()) return std::nullopt;
  return ReadMemoryWord(kBiosDataSegment, BdaWord(bda::kKeyboardHead));
}

std::uint16_t BiosReadShiftStatus() {
  return static_cast<std::uint16_t>(ReadMemoryByte(kBiosDataSegment, bda::kShiftFlags) |
                                    (ReadMemoryByte(kBiosDataSegment, bda::kShiftFlags2) << 8));
}

void QueueKeystroke(std::uint16_t code, std::optional<std::uint8_t> shiftFlags) {
  TheMachine().hostKeystrokes.push_back({code, shiftFlags});
  DeliverTypedKeys();
}

void SetShiftFlags(std::uint8_t flags) {
  WriteMemoryByte(kBiosDataSegment, bda::kShiftFlags, flags);
}

void RequestBreak() { TheMachine().breakPending = true; }

std::size_t PendingKeystrokes() {
  const int head = SlotIndex(BdaWord(bda::kKeyboardHead));
  const int tail = SlotIndex(BdaWord(bda::kKeyboardTail));
  const int buffered = (tail - head + bda::kKeyboardSlots) % bda::kKeyboardSlots;
  return static_cast<std::size_t>(buffered) + TheMachine().hostKeystrokes.size();
}

}  // namespace pc
