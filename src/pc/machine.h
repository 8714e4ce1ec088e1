// The one program-wide machine: BIOS data area, VGA adapter, keyboard behind the BIOS buffer,
// console state and the attached host. Everything the platform's services act on lives here,
// so a test can reset it to a known power-on state.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>

#include "pc/bios_data_area.h"
#include "pc/font_file.h"
#include "pc/host.h"
#include "pc/text_attribute.h"
#include "pc/text_palette.h"
#include "pc/vga.h"

namespace pc {

struct PendingKeystroke {
  std::uint16_t code;
  // The Shift state the key was typed with, taken over as the BIOS shift flags when the key is
  // read; nothing when the host keeps the shift flags current itself.
  std::optional<std::uint8_t> shiftFlags;
};

struct ConsoleState {
  std::uint16_t recordedMode = 3;
  std::uint8_t windowLeft = 0, windowTop = 0, windowRight = 79, windowBottom = 24;  // 0-based
  std::uint8_t textAttribute = AttributeOf(vga_colour::kLightGrey, vga_colour::kBlack);
  std::optional<std::uint8_t> pendingScanCode;  // second half of an extended key
};

struct Machine {
  std::array<std::uint8_t, kBiosDataSize> biosData{};
  VgaAdapter vga;
  std::array<std::optional<std::uint8_t>, bda::kKeyboardSlots> slotShiftFlags{};
  std::deque<PendingKeystroke> hostKeystrokes;  // typed but not yet in the BIOS buffer
  bool breakPending = false;
  unsigned emptyPolls = 0;
  ConsoleState console;
  FontBitmap standardFont;
  Host* host = nullptr;
};

struct MachineOptions {
  std::uint8_t videoMode = 3;                // the mode in force when the program starts
  std::uint16_t cursorShape = 0x0D0E;        // start scan line high, end scan line low
  const FontBitmap* standardFont = nullptr;  // nothing: the built-in font
};

// The one machine, made before main runs (its display memory is mapped only where written).
// A record of the program's, not made at its first use: that check would be a call or a
// comparison in each of the thousands of accesses before the first screen, and coverage
// instrumentation would trace the comparison.
extern Machine theMachine;
inline Machine& TheMachine() { return theMachine; }
// Powers the machine on afresh: mode set, font loaded, keyboard empty, no host.
void ResetMachine(const MachineOptions& options = {});
void AttachHost(Host* host);

// Attaches the host for its lifetime.
class ScopedHost {
 public:
  explicit ScopedHost(Host& host) { AttachHost(&host); }
  ~ScopedHost() { AttachHost(nullptr); }
  ScopedHost(const ScopedHost&) = delete;
  ScopedHost& operator=(const ScopedHost&) = delete;
};

// Processor memory, segment:offset. The BIOS data area and the VGA window are modelled;
// elsewhere reads give FFh and writes vanish. A word is two bytes, the low one at offset and the
// high one at offset + 1 within the segment, and takes one call: a character and its attribute
// are one word of the text screen. One copy of each, in machine.cpp, where the address decoding
// and the adapter's routing are inlined.
std::uint8_t ReadMemoryByte(std::uint16_t segment, std::uint16_t offset);
void WriteMemoryByte(std::uint16_t segment, std::uint16_t offset, std::uint8_t value);
std::uint16_t ReadMemoryWord(std::uint16_t segment, std::uint16_t offset);
void WriteMemoryWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t value);
// Words at consecutive word addresses from offset, each wrapping within the segment as a single
// word access does: the same as reading or writing them one at a time. A run inside the VGA
// window goes to the adapter whole.
void ReadMemoryWords(std::uint16_t segment, std::uint16_t offset, std::span<std::uint16_t> words);
void WriteMemoryWords(std::uint16_t segment, std::uint16_t offset,
                      std::span<const std::uint16_t> words);
// The same word at count consecutive word addresses, as a string store (REP STOSW) leaves them.
void FillMemoryWord(std::uint16_t segment, std::uint16_t offset, std::uint16_t count,
                    std::uint16_t value);

// Processor I/O. A word write puts the low byte on the port and the high byte on the next one.
inline void OutByte(std::uint16_t port, std::uint8_t value) {
  VgaWritePort(TheMachine().vga, port, value);
}
void OutWord(std::uint16_t port, std::uint16_t value);
inline std::uint8_t InByte(std::uint16_t port) { return VgaReadPort(TheMachine().vga, port); }

}  // namespace pc
