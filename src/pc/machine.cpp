#include "pc/machine.h"

#include <memory>

#include "pc/bios_video.h"

namespace pc {
namespace {

constexpr std::uint32_t kBiosDataLinear = std::uint32_t{kBiosDataSegment} << 4;

std::uint32_t Linear(std::uint16_t segment, std::uint16_t offset) {
  return ((std::uint32_t{segment} << 4) + offset) & 0xFFFFF;  // 20 address lines
}

void InitBiosData(Machine& m) {
  m.biosData.fill(0);
  auto putWord = [&m](std::uint16_t at, std::uint16_t value) {
    m.biosData[at] = value & 0xFF;
    m.biosData[at + 1] = value >> 8;
  };
  putWord(bda::kKeyboardHead, bda::kKeyboardBufferFirst);
  putWord(bda::kKeyboardTail, bda::kKeyboardBufferFirst);
  putWord(bda::kKeyboardBufferStart, bda::kKeyboardBufferFirst);
  putWord(bda::kKeyboardBufferLimit, bda::kKeyboardBufferEnd);
}

}  // namespace

void ResetMachine(const MachineOptions& options) {
  Machine& m = TheMachine();
  // Made anew in place: a temporary would put its 256 KB of display memory on the stack and
  // copy it, the larger part of the machine's start.
  std::destroy_at(&m);
  std::construct_at(&m);
  m.standardFont = options.standardFont ? *options.standardFont : StandardFont();
  InitBiosData(m);
  BiosSetVideoMode(options.videoMode);
  BiosSetCursorType(options.cursorShape >> 8, options.cursorShape & 0xFF);
  m.console = ConsoleState{};
  m.console.recordedMode = options.videoMode;
}

void AttachHost(Host* host) { TheMachine().host = host; }

std::uint8_t ReadMemoryByte(std::uint16_t segment, std::uint16_t offset) {
  const std::uint32_t linear = Linear(segment, offset);
  Machine& m = TheMachine();
  if (linear >= kBiosDataLinear && linear < kBiosDataLinear + kBiosDataSize)
    return m.biosData[linear - kBiosDataLinear];
  if (linear >= kVgaWindowBase && linear < kVgaWindowBase + kVgaWindowSize)
    return VgaHostRead(m.vga, linear - kVgaWindowBase);
  return 0xFF;
}

void WriteMemoryByte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
  const std::uint32_t linear = Linear(segment, offset);
  Machine& m = TheMachine();
  if (linear >= kBiosDataLinear && linear < kBiosDataLinear + kBiosDataSize)
    m.biosData[linear - kBiosDataLinear] = value;
  else if (linear >= kVgaWindowBase && linear < kVgaWindowBase + kVgaWindowSize)
    VgaHostWrite(m.vga, linear - kVgaWindowBase, value);
}

std::uint16_t ReadMemoryWord(std::uint16_t segment, std::uint16_t offset) {
  return ReadMemoryByte(segment, offset) |
         (ReadMemoryByte(segment, static_cast<std::uint16_t>(offset + 1)) << 8);
}

void WriteMemoryWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
  WriteMemoryByte(segment, offset, value & 0xFF);
  WriteMemoryByte(segment, static_cast<std::uint16_t>(offset + 1), value >> 8);
}

void OutByte(std::uint16_t port, std::uint8_t value) {
  VgaWritePort(TheMachine().vga, port, value);
}

void OutWord(std::uint16_t port, std::uint16_t value) {
  OutByte(port, value & 0xFF);
  OutByte(static_cast<std::uint16_t>(port + 1), value >> 8);
}

std::uint8_t InByte(std::uint16_t port) { return VgaReadPort(TheMachine().vga, port); }

}  // namespace pc
