// PSF and raw font parsing on arbitrary bytes: every input gives either a font or an error that
// names the file, never both and never a crash. A font is accepted only when the bytes are a
// PSF1 font with 16-row glyphs, a PSF2 font of at least 256 8 x 16 glyphs, or a raw 4096-byte
// dump, and it holds the first 256 glyphs found there, the rest as extra glyphs. (Reading files
// and the other formats: fontfile_fuzz.)
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>

#include "fuzz_support.h"
#include "pc/font_file.h"

namespace {

constexpr std::size_t kGlyphBytes = pc::kGlyphHeight;
constexpr std::size_t kGlyphsKept = 256;
constexpr std::size_t kRawSize = kGlyphBytes * kGlyphsKept;
constexpr std::size_t kPsf1Header = 4, kPsf2Header = 32;
constexpr std::uint8_t kPsf1Mode512 = 0x01;
constexpr std::size_t kPsf2HeaderSizeAt = 8, kPsf2LengthAt = 16, kPsf2GlyphSizeAt = 20;
constexpr std::size_t kPsf2HeightAt = 24, kPsf2WidthAt = 28;
constexpr std::uint32_t kGlyphWidth = 8;
const std::string kName = "fuzz.psf";

std::uint32_t Le32(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 4; i-- > 0;) value = value << 8 | bytes[at + i];
  return value;
}

bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> magic) {
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// Where the 256 kept glyphs start when the bytes are an acceptable font; nothing otherwise.
std::optional<std::size_t> GlyphOffset(std::span<const std::uint8_t> bytes) {
  if (StartsWith(bytes, {0x72, 0xB5, 0x4A, 0x86})) {
    if (bytes.size() < kPsf2Header) return std::nullopt;
    const std::uint64_t headerSize = Le32(bytes, kPsf2HeaderSizeAt);
    const std::uint64_t length = Le32(bytes, kPsf2LengthAt);
    const bool fits = headerSize >= kPsf2Header && Le32(bytes, kPsf2WidthAt) == kGlyphWidth &&
                      Le32(bytes, kPsf2HeightAt) == kGlyphBytes &&
                      Le32(bytes, kPsf2GlyphSizeAt) == kGlyphBytes && length >= kGlyphsKept &&
                      headerSize + length * kGlyphBytes <= bytes.size();
    if (!fits) return std::nullopt;
    return static_cast<std::size_t>(headerSize);
  }
  if (StartsWith(bytes, {0x36, 0x04})) {
    if (bytes.size() < kPsf1Header || bytes[3] != kGlyphBytes) return std::nullopt;
    const std::size_t glyphs = (bytes[2] & kPsf1Mode512) ? 2 * kGlyphsKept : kGlyphsKept;
    if (bytes.size() < kPsf1Header + glyphs * kGlyphBytes) return std::nullopt;
    return kPsf1Header;
  }
  if (bytes.size() == kRawSize) return 0;
  return std::nullopt;
}

void CheckResult(std::span<const std::uint8_t> bytes, const pc::FontLoadResult& result,
                 const std::string& name) {
  const std::optional<std::size_t> offset = GlyphOffset(bytes);
  if (result.font.has_value() != offset.has_value()) {
    fuzz::Fail("%s: %s for %zu bytes, error \"%s\"", name.c_str(),
               result.font ? "font accepted" : "font refused", bytes.size(), result.error.c_str());
  }
  if (result.font) {
    if (!result.error.empty()) fuzz::Fail("a font and an error: %s", result.error.c_str());
    if (!std::equal(result.font->rows.begin(), result.font->rows.end(), bytes.begin() + *offset)) {
      fuzz::Fail("the font's glyphs are not the file's first 256");
    }
    const std::size_t afterFont = *offset + kRawSize;
    for (const pc::Glyph& glyph : result.extra.glyphs) {
      if (afterFont + kGlyphBytes > bytes.size() ||
          !std::equal(glyph.begin(), glyph.end(),
                      bytes.begin() + static_cast<std::ptrdiff_t>(afterFont))) {
        fuzz::Fail("an extra glyph is not the file's");
      }
      break;  // the first is enough to show the offset
    }
    if (result.extra.unicode.size() != result.extra.glyphs.size()) {
      fuzz::Fail("%zu extra glyphs, %zu table entries", result.extra.glyphs.size(),
                 result.extra.unicode.size());
    }
    return;
  }
  const std::string prefix = name + ": ";
  if (result.error.size() <= prefix.size() || !result.error.starts_with(prefix)) {
    fuzz::Fail("error without the name or a reason: \"%s\"", result.error.c_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const pc::FontLoadResult parsed = pc::ParseFont(bytes, kName);
  CheckResult(bytes, parsed, kName);
  return 0;
}
