// Helpers shared by the fuzz targets: reading the fuzzer's bytes as a stream of choices, and
// stopping the run with a message when a check fails.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/key_codes.h"

namespace fuzz {

// Key codes as the BIOS reports them, scan code high and character low, from the key table.
using pc::PcKey;
constexpr std::uint16_t Plain(PcKey key) { return pc::PlainKeyCode(key); }
constexpr std::uint16_t Shifted(PcKey key) { return pc::ShiftedKeyCode(key); }
constexpr std::uint16_t Ctrl(PcKey key) { return *pc::BiosKeyCode(key, {.ctrl = true}); }
constexpr std::uint8_t Scan(PcKey key) { return pc::ScanCodeOf(key); }
// The grey keys as the enhanced keyboard's read reports them, which the key table does not
// hold: E0h in the character byte, or for grey Enter in the scan byte.
inline constexpr std::uint16_t kGreyEnter = 0xE00D, kGreyHome = 0x47E0, kGreyDelete = 0x53E0;

// Prints what went wrong and aborts, which libFuzzer reports as a crash with this input.
[[noreturn]] inline void Fail(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::fputs("FUZZ CHECK FAILED: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  va_end(args);
  std::abort();
}

// The fuzzer's input as a stream of choices; once it is used up every read gives 0.
class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool Empty() const { return position_ >= size_; }
  std::size_t Left() const { return Empty() ? 0 : size_ - position_; }

  std::uint8_t Byte() { return Empty() ? 0 : data_[position_++]; }

  std::uint16_t Word() {
    const std::uint8_t low = Byte();
    return static_cast<std::uint16_t>(low | Byte() << 8);
  }

  // Up to count bytes, fewer when the input runs out.
  std::string Bytes(std::size_t count) {
    std::string bytes;
    while (count-- > 0 && !Empty()) bytes.push_back(static_cast<char>(Byte()));
    return bytes;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

// Shows control and non-ASCII bytes as \xHH, for messages.
inline std::string Printable(const std::string& bytes) {
  std::string shown;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
      shown.push_back(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    }
  }
  return shown;
}

}  // namespace fuzz
