// GNU Unifont's .hex: one glyph a line, "CODE:BITS", the code point in 4 to 6 hexadecimal
// digits and the bitmap in 32 of them (8 x 16, a byte a row) or 64 (16 x 16, two bytes a row).
// Only the 8 x 16 glyphs of code page 437's characters are kept, so that reading all of
// Unifont costs one pass over the text.
#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "fontfile/cp437_table.h"
#include "fontfile/format_reader.h"

namespace fontfile {
namespace {

constexpr std::size_t kNarrowDigits = 2 * pc::kGlyphHeight;  // 8 x 16
constexpr std::size_t kWideDigits = 2 * kNarrowDigits;       // 16 x 16
constexpr std::size_t kMinCodeDigits = 4, kMaxCodeDigits = 6;
constexpr char32_t kLargestUnicode = 0x10FFFF;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool AllHex(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return HexValue(c) >= 0; });
}

struct HexLine {
  char32_t code = 0;
  std::string_view bits;
};

// One line split and checked; nothing when it is not a glyph line.
std::optional<HexLine> ParseLine(std::string_view line) {
  const std::size_t colon = line.find(':');  // npos is past kMaxCodeDigits too
  if (colon < kMinCodeDigits || colon > kMaxCodeDigits) return std::nullopt;
  const std::string_view code = line.substr(0, colon), bits = line.substr(colon + 1);
  if (!AllHex(code) || (bits.size() != kNarrowDigits && bits.size() != kWideDigits) ||
      !AllHex(bits)) {
    return std::nullopt;
  }
  HexLine parsed;
  for (const char c : code) parsed.code = parsed.code << 4 | static_cast<char32_t>(HexValue(c));
  if (parsed.code > kLargestUnicode) return std::nullopt;
  parsed.bits = bits;
  return parsed;
}

pc::Glyph NarrowGlyph(std::string_view bits) {
  pc::Glyph glyph{};
  for (std::size_t row = 0; row < glyph.size(); ++row) {
    glyph[row] =
        static_cast<std::uint8_t>(HexValue(bits[2 * row]) << 4 | HexValue(bits[2 * row + 1]));
  }
  return glyph;
}

// The characters code page 437's codes are read through.
bool Wanted(char32_t c) {
  static const std::unordered_set<char32_t> wanted = [] {
    std::unordered_set<char32_t> built;
    for (const auto& texts : Cp437Table())
      for (const std::u32string& text : texts) built.insert(text.front());
    return built;
  }();
  return wanted.contains(c);
}

std::string_view TextOf(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::string_view FirstLine(std::string_view text) {
  std::string_view line = text.substr(0, text.find('\n'));
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

}  // namespace

bool RecognisesHex(std::span<const std::uint8_t> start) {
  // Only the line's start may be there: its code and the first 32 digits.
  const std::string_view line = FirstLine(TextOf(start));
  const std::size_t colon = line.find(':');
  if (colon < kMinCodeDigits || colon > kMaxCodeDigits) return false;
  const std::string_view bits = line.substr(colon + 1, kNarrowDigits);
  return AllHex(line.substr(0, colon)) && bits.size() == kNarrowDigits && AllHex(bits);
}

ReadResult ReadHex(std::span<const std::uint8_t> bytes, const std::string& name) {
  std::string_view text = TextOf(bytes);
  std::unordered_map<char32_t, pc::Glyph> glyphs;
  std::size_t narrow = 0, number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == text.npos ? text.size() : end + 1);
    ++number;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty()) continue;
    const std::optional<HexLine> parsed = ParseLine(line);
    if (!parsed) {
      return {std::nullopt, name + ":" + std::to_string(number) +
                                ": not a .hex glyph line (CODE:BITS, 32 or 64 hexadecimal digits)"};
    }
    if (parsed->bits.size() == kWideDigits) continue;
    ++narrow;
    if (Wanted(parsed->code)) glyphs.emplace(parsed->code, NarrowGlyph(parsed->bits));
  }
  // Every line is a glyph, and a file is read as .hex only when it starts with one.
  if (narrow == 0) return {std::nullopt, name + ": .hex font of " + pc::WrongGlyphSize(16, 16)};
  Font font{pc::StandardFont(), Cp437Table(), {}, 0};
  font.missing = FillThroughCp437(
      [&](char32_t c) -> std::optional<pc::Glyph> {
        const auto found = glyphs.find(c);
        if (found == glyphs.end()) return std::nullopt;
        return found->second;
      },
      font.bitmap);
  return {std::move(font), {}};
}

}  // namespace fontfile
