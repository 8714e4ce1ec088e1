/*
 * Assembles an sfnt font file from its tables. FontFile sorts the tables by tag and writes the
 * offset table, then one directory entry per table with its checksum, offset and length. It
 * appends each table padded to four bytes and finally patches 'head' so that the whole file's
 * checksum comes out right. Writer collects the big-endian bytes throughout.
 */
#include "fontbuild/sfnt_file.h"

#include <algorithm>
#include <bit>

namespace fontbuild::sfnt {
namespace {

constexpr std::uint32_t kTrueTypeVersion = 0x00010000;
// checkSumAdjustment is this value minus the file's checksum taken with the field zeroed, so the
// finished file's words sum to this value.
constexpr std::uint32_t kChecksumMagic = 0xB1B0AFBA;
constexpr std::size_t kOffsetTableSize = 12, kDirectoryEntrySize = 16;

// Rounds up to a multiple of four: 5 → 8, 8 → 8, 0 → 0.
std::size_t Padded(std::size_t size) { return (size + 3) & ~std::size_t{3}; }

}  // namespace

void Writer::PatchU32(std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    bytes_[offset + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i) & 0xFF);
  }
}

// For 10 directory entries of 16 bytes: power 8, range 128, selector 3, shift (10 − 8) × 16 = 32.
SearchFields SearchFieldsFor(unsigned count, unsigned size) {
  const unsigned power = count == 0 ? 1 : std::bit_floor(count);
  return {power * size, static_cast<unsigned>(std::countr_zero(power)), (count - power) * size};
}

std::uint32_t Checksum(std::string_view bytes) {
  std::uint32_t sum = 0;
  for (std::size_t at = 0; at < bytes.size(); at += 4) {
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      const auto byte = at + i < bytes.size() ? static_cast<unsigned char>(bytes[at + i]) : 0u;
      word = word << 8 | byte;
    }
    sum += word;
  }
  return sum;
}

std::string FontFile(std::vector<Table> tables) {
  // Byte-wise string order puts uppercase tags such as "OS/2" before lowercase ones such as
  // "cmap".
  std::sort(tables.begin(), tables.end(),
            [](const Table& a, const Table& b) { return a.tag < b.tag; });
  const auto count = static_cast<unsigned>(tables.size());
  const SearchFields search = SearchFieldsFor(count, static_cast<unsigned>(kDirectoryEntrySize));
  Writer out;
  out.U32(kTrueTypeVersion);
  out.U16(count);
  out.U16(search.range);
  out.U16(search.selector);
  out.U16(search.shift);
  // With 10 tables, the first table's data begins at 12 + 160 = 172. Padded keeps every later
  // offset a multiple of four.
  std::size_t offset = kOffsetTableSize + kDirectoryEntrySize * tables.size();
  std::size_t headOffset = 0;
  for (Table& table : tables) {
    if (table.tag == "head") {
      headOffset = offset;
      // The field is zeroed before its table checksum is taken, and the whole-file checksum below
      // needs it zero as well.
      std::fill_n(table.bytes.begin() + kHeadChecksumAdjustment, 4, '\0');
    }
    out.Tag(table.tag);
    out.U32(Checksum(table.bytes));
    out.U32(static_cast<std::uint32_t>(offset));
    out.U32(static_cast<std::uint32_t>(table.bytes.size()));
    offset += Padded(table.bytes.size());
  }
  for (const Table& table : tables) {
    out.Bytes(table.bytes);
    out.Zeros(Padded(table.bytes.size()) - table.bytes.size());
  }
  // headOffset is a multiple of four, so the patched word adds exactly its own value to the file's
  // sum.
  out.PatchU32(headOffset + kHeadChecksumAdjustment, kChecksumMagic - Checksum(out.bytes()));
  return out.Take();
}

}  // namespace fontbuild::sfnt
