/*
 * Holds the single Machine and routes processor memory and port accesses into it. An address is
 * formed as segment times 16 plus offset, cut to 20 bits, and then decoded. The BIOS data area
 * maps to the biosData array, and the VGA window goes to the adapter. Any other address reads FFh
 * and drops writes. Word accesses are two byte accesses whose second offset wraps within the
 * segment. The bulk word calls hand a run lying wholly inside the VGA window to the adapter in one
 * call, and fall back to word by word otherwise.
 */
#include "pc/machine.h"

#include <memory>
#include <optional>

#include "pc/bios_video.h"

namespace pc {
namespace {

void InitBiosData(Machine& m) {
  m.biosData.fill(0);
  auto putWord = [&m](std::uint16_t at, std::uint16_t value) {
    m.biosData[at] = value & 0xFF;
    m.biosData[at + 1] = value >> 8;
  };
  // Head equal to tail marks the keyboard buffer empty. Start and limit bound the buffer.
  putWord(bda::kKeyboardHead, bda::kKeyboardBufferFirst);
  putWord(bda::kKeyboardTail, bda::kKeyboardBufferFirst);
  putWord(bda::kKeyboardBufferStart, bda::kKeyboardBufferFirst);
  putWord(bda::kKeyboardBufferLimit, bda::kKeyboardBufferEnd);
}

std::uint32_t LinearAddress(std::uint16_t segment, std::uint16_t offset) {
  // FFFF:0010 gives 100000h, which the mask turns into 0.
  return ((std::uint32_t{segment} << 4) + offset) & 0xFFFFF;  // 20 address lines
}
constexpr std::uint32_t kBiosDataLinear = std::uint32_t{kBiosDataSegment} << 4;

// Every memory access of the emulated programs, inlined into the four accessors.
[[gnu::always_inline]] inline std::uint8_t ReadLinear(const Machine& m, std::uint32_t linear) {
  if (linear >= kBiosDataLinear && linear < kBiosDataLinear + kBiosDataSize)
    return m.biosData[linear - kBiosDataLinear];
  if (linear >= kVgaWindowBase && linear < kVgaWindowBase + kVgaWindowSize)
    return VgaHostRead(m.vga, linear - kVgaWindowBase);
  return 0xFF;
}

[[gnu::always_inline]] inline void WriteLinear(Machine& m, std::uint32_t linear,
                                               std::uint8_t value) {
  if (linear >= kBiosDataLinear && linear < kBiosDataLinear + kBiosDataSize)
    m.biosData[linear - kBiosDataLinear] = value;
  else if (linear >= kVgaWindowBase && linear < kVgaWindowBase + kVgaWindowSize)
    VgaHostWrite(m.vga, linear - kVgaWindowBase, value);
}

// The offset in the VGA window of a run of size bytes from segment:offset, when the run lies in
// the window without wrapping within the segment.
std::optional<std::uint32_t> VgaWindowRun(std::uint16_t segment, std::uint16_t offset,
                                          std::uint32_t size) {
  const std::uint32_t first = LinearAddress(segment, offset);
  // A run that would wrap within its segment, or that reaches outside the window, is refused. The
  // caller then goes word by word, which wraps correctly.
  if (offset + size > 0x10000 || first < kVgaWindowBase ||
      first + size > kVgaWindowBase + kVgaWindowSize)
    return std::nullopt;
  return first - kVgaWindowBase;
}

}  // namespace

Machine theMachine;

void ResetMachine(const MachineOptions& options) {
  Machine& m = TheMachine();
  // Made anew in place, display memory included (fresh zero pages, see DisplayMemory).
  std::destroy_at(&m);
  std::construct_at(&m);
  m.standardFont = options.standardFont ? *options.standardFont : StandardFont();
  // The BIOS data is set up before the mode and cursor calls, so those start from a zeroed area
  // with an empty keyboard buffer.
  InitBiosData(m);
  BiosSetVideoMode(options.videoMode);
  // The high byte is the start scan line and the low byte the end: 0x0D0E gives 13 and 14.
  BiosSetCursorType(options.cursorShape >> 8, options.cursorShape & 0xFF);
  // The console is reset after the BIOS calls and then given the starting mode.
  m.console = ConsoleState{};
  m.console.recordedMode = options.videoMode;
}

void AttachHost(Host* host) { TheMachine().host = host; }

std::uint8_t ReadMemoryByte(std::uint16_t segment, std::uint16_t offset) {
  return ReadLinear(TheMachine(), LinearAddress(segment, offset));
}

void WriteMemoryByte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
  WriteLinear(TheMachine(), LinearAddress(segment, offset), value);
}

std::uint16_t ReadMemoryWord(std::uint16_t segment, std::uint16_t offset) {
  Machine& m = TheMachine();
  // The 16-bit cast wraps FFFFh to 0, so the high byte comes from the segment's start.
  const auto next = static_cast<std::uint16_t>(offset + 1);
  return static_cast<std::uint16_t>(ReadLinear(m, LinearAddress(segment, offset)) |
                                    ReadLinear(m, LinearAddress(segment, next)) << 8);
}

void WriteMemoryWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t value) {
  Machine& m = TheMachine();
  const auto next = static_cast<std::uint16_t>(offset + 1);
  WriteLinear(m, LinearAddress(segment, offset), static_cast<std::uint8_t>(value & 0xFF));
  WriteLinear(m, LinearAddress(segment, next), static_cast<std::uint8_t>(value >> 8));
}

void ReadMemoryWords(std::uint16_t segment, std::uint16_t offset, std::span<std::uint16_t> words) {
  if (const auto run =
          VgaWindowRun(segment, offset, static_cast<std::uint32_t>(words.size() * 2))) {
    VgaHostReadWords(TheMachine().vga, *run, words);
    return;
  }
  for (std::size_t i = 0; i < words.size(); ++i)
    words[i] = ReadMemoryWord(segment, static_cast<std::uint16_t>(offset + i * 2));
}

void WriteMemoryWords(std::uint16_t segment, std::uint16_t offset,
                      std::span<const std::uint16_t> words) {
  if (const auto run =
          VgaWindowRun(segment, offset, static_cast<std::uint32_t>(words.size() * 2))) {
    VgaHostWriteWords(TheMachine().vga, *run, words);
    return;
  }
  for (std::size_t i = 0; i < words.size(); ++i)
    WriteMemoryWord(segment, static_cast<std::uint16_t>(offset + i * 2), words[i]);
}

// A run inside the VGA window goes to the adapter whole; any other, word by word.
void FillMemoryWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t count,
                    std::uint16_t value) {
  // count * 2 is computed in 32 bits, so 65535 words give 131070 bytes rather than overflowing.
  if (const auto run = VgaWindowRun(segment, offset, std::uint32_t{count} * 2)) {
    VgaHostFillWord(TheMachine().vga, *run, count, value);
    return;
  }
  for (std::uint16_t i = 0; i < count; ++i)
    WriteMemoryWord(segment, static_cast<std::uint16_t>(offset + i * 2), value);
}

void OutWord(std::uint16_t port, std::uint16_t value) {
  // A value of 0x1234 puts 34h on port and 12h on port + 1.
  OutByte(port, value & 0xFF);
  OutByte(static_cast<std::uint16_t>(port + 1), value >> 8);
}

}  // namespace pc
