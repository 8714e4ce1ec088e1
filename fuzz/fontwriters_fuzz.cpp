// The font writers on arbitrary glyphs and Unicode tables (characters past the last plane,
// surrogates, one character for several codes, several for one): every format is made without
// a crash; the OTB and TTF are whole sfnt files (each table's checksum and the file's right,
// the directory sorted, every table inside the file), and the TTF's outlines of each glyph fill
// exactly its lit pixels. (What fontTools, OTS, FreeType and Pango make of the files is tested
// in src/fontbuild/sfnt_consumers_test.cpp.)
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "fontbuild/font_glyphs.h"
#include "fontbuild/font_layers.h"
#include "fontbuild/font_writers.h"
#include "fontbuild/pixel_outlines.h"
#include "fontbuild/sfnt_file.h"
#include "fuzz_support.h"

namespace {

constexpr std::uint32_t kChecksumMagic = 0xB1B0AFBA;

// The fuzzer's bytes read as a stream of choices; zeros once they run out.
class Choices {
 public:
  explicit Choices(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint8_t Byte() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }
  std::uint32_t Word() { return std::uint32_t{Byte()} << 16 | std::uint32_t{Byte()} << 8 | Byte(); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

std::uint32_t Be(const std::string& bytes, std::size_t at, int size) {
  if (at + static_cast<std::size_t>(size) > bytes.size()) fuzz::Fail("a field past the file's end");
  std::uint32_t value = 0;
  for (int i = 0; i < size; ++i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

void CheckSfnt(const std::string& file) {
  if (file.size() % 4 != 0) fuzz::Fail("an sfnt file of %zu bytes, not whole words", file.size());
  if (fontbuild::sfnt::Checksum(file) != kChecksumMagic) fuzz::Fail("the file's checksum is wrong");
  const std::uint32_t count = Be(file, 4, 2);
  std::string previous;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t entry = 12 + 16 * i;
    const std::string tag = file.substr(entry, 4);
    if (tag <= previous) fuzz::Fail("the directory is not sorted at %s", tag.c_str());
    previous = tag;
    const std::uint32_t offset = Be(file, entry + 8, 4), length = Be(file, entry + 12, 4);
    if (offset % 4 != 0 || offset + length > file.size())
      fuzz::Fail("table %s lies outside", tag.c_str());
    std::string table = file.substr(offset, length);
    if (tag == "head")
      std::fill_n(table.begin() + fontbuild::sfnt::kHeadChecksumAdjustment, 4, '\0');
    if (fontbuild::sfnt::Checksum(table) != Be(file, entry + 4, 4))
      fuzz::Fail("table %s's checksum is wrong", tag.c_str());
  }
}

// The winding number at the centre of every pixel is 1 where it is lit and 0 elsewhere: per
// row, the upright edges crossing it, summed from the right (clockwise counts +1).
void CheckOutlines(const fontbuild::OutGlyph& glyph) {
  constexpr int kWidth = fontbuild::kCellWidth, kHeight = fontbuild::kCellHeight;
  std::array<std::array<int, kWidth + 1>, kHeight> crossing{};
  for (const fontbuild::Contour& contour : fontbuild::PixelContours(glyph.rows)) {
    for (std::size_t i = 0; i < contour.size(); ++i) {
      const auto a = contour[i], b = contour[(i + 1) % contour.size()];
      if (a.x != b.x) continue;
      for (int y = std::min(a.y, b.y); y < std::max(a.y, b.y); ++y)
        crossing[static_cast<std::size_t>(y)][static_cast<std::size_t>(a.x)] += a.y < b.y ? -1 : 1;
    }
  }
  for (int y = 0; y < kHeight; ++y) {
    int winding = 0;
    for (int x = kWidth - 1; x >= 0; --x) {
      winding += crossing[static_cast<std::size_t>(y)][static_cast<std::size_t>(x + 1)];
      const bool lit =
          (glyph.rows[static_cast<std::size_t>(kHeight - 1 - y)] >> (kWidth - 1 - x) & 1) != 0;
      if (winding != (lit ? 1 : 0))
        fuzz::Fail("code %zu: pixel %d,%d has winding %d", glyph.code, x, y, winding);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Choices choices(std::span(data, size));
  fontbuild::BuiltFont font = fontbuild::StandardBuiltFont();
  for (std::uint8_t& row : font.bitmap.rows) row = choices.Byte();
  // Then table entries: a code, how many texts, each of one or two characters.
  for (int entries = choices.Byte(); entries > 0; --entries) {
    auto& texts = font.unicode[choices.Byte()];
    texts.clear();
    for (int n = choices.Byte() % 4; n > 0; --n) {
      std::u32string text(1, static_cast<char32_t>(choices.Word() % 0x110800));
      if (choices.Byte() % 4 == 0) text.push_back(static_cast<char32_t>(choices.Word()));
      texts.push_back(text);
    }
  }
  for (const fontbuild::FormatRow& row : fontbuild::kFormats) {
    if (row.format == fontbuild::Format::kPng) continue;  // no libpng here; its pixels are tested
    const std::string file = fontbuild::FontBytes(row.format, font, {});
    if (file.empty()) fuzz::Fail("no %s", row.name.data());
    if (row.format == fontbuild::Format::kOtb || row.format == fontbuild::Format::kTtf)
      CheckSfnt(file);
  }
  for (const fontbuild::OutGlyph& glyph : fontbuild::FontGlyphs(font)) CheckOutlines(glyph);
  return 0;
}
