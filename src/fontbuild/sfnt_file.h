// The sfnt container that OpenType and TrueType fonts share: big-endian fields, tables padded
// to four bytes, each with its checksum in a directory sorted by tag, and the whole file's
// checksum adjusted in 'head'.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fontbuild::sfnt {

// Appends big-endian fields to a table's bytes.
class Writer {
 public:
  void U8(unsigned value) { bytes_.push_back(static_cast<char>(value & 0xFF)); }
  void U16(unsigned value) {
    U8(value >> 8);
    U8(value);
  }
  void I16(int value) { U16(static_cast<unsigned>(value) & 0xFFFF); }
  void U32(std::uint32_t value) {
    U16(value >> 16);
    U16(value & 0xFFFF);
  }
  void I8(int value) { U8(static_cast<unsigned>(value) & 0xFF); }
  void Tag(std::string_view tag) { bytes_.append(tag.substr(0, 4)); }
  void Bytes(std::string_view bytes) { bytes_.append(bytes); }
  void Zeros(std::size_t count) { bytes_.append(count, '\0'); }
  // Overwrites a 32-bit field written earlier at offset.
  void PatchU32(std::size_t offset, std::uint32_t value);

  std::size_t size() const { return bytes_.size(); }
  const std::string& bytes() const { return bytes_; }
  std::string Take() { return std::move(bytes_); }

 private:
  std::string bytes_;
};

struct Table {
  std::string tag;  // four characters
  std::string bytes;
};

// The binary search fields of the table directory and of cmap format 4: for count items of
// size bytes, the largest power of two not above count times size, its log, and the rest.
struct SearchFields {
  unsigned range, selector, shift;
};
SearchFields SearchFieldsFor(unsigned count, unsigned size);

// The sum of the bytes as big-endian 32-bit words, the last one padded with zeros.
std::uint32_t Checksum(std::string_view bytes);

// The whole font file from its tables, in any order; 'head' must be among them, its
// checkSumAdjustment field is filled in.
std::string FontFile(std::vector<Table> tables);

// Where 'head' keeps checkSumAdjustment.
inline constexpr std::size_t kHeadChecksumAdjustment = 8;

}  // namespace fontbuild::sfnt
