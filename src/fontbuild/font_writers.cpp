#include "fontbuild/font_writers.h"

#include <algorithm>

#include "fontbuild/format_writers.h"
#include "fontbuild/sfnt_fonts.h"

namespace fontbuild {
namespace {

constexpr char kPsf2Magic[] = {'\x72', '\xB5', '\x4A', '\x86'};
constexpr std::uint32_t kPsf2HeaderSize = 32;
constexpr std::uint32_t kPsf2HasTable = 0x01;
constexpr char kPsf2Sequence = '\xFE', kPsf2EndOfGlyph = '\xFF';

constexpr char kPsf1Magic[] = {'\x36', '\x04'};
constexpr std::uint8_t kPsf1HasTable = 0x02, kPsf1HasSequences = 0x04;
constexpr char32_t kPsf1Sequence = 0xFFFE, kPsf1EndOfGlyph = 0xFFFF;
constexpr char32_t kPsf1Largest = 0xFFFD;  // larger characters do not fit its 16-bit units

constexpr char32_t kLargestUnicode = 0x10FFFF;

void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

void PutGlyphs(std::string& out, const pc::FontBitmap& bitmap) {
  out.append(reinterpret_cast<const char*>(bitmap.rows.data()), bitmap.rows.size());
}

bool IsValidCharacter(char32_t c) { return c <= kLargestUnicode && (c < 0xD800 || c > 0xDFFF); }

std::string Psf2(const BuiltFont& font) {
  std::string out(kPsf2Magic, sizeof kPsf2Magic);
  for (const std::uint32_t field :
       {0u, kPsf2HeaderSize, kPsf2HasTable, std::uint32_t{pc::kFontGlyphCount},
        std::uint32_t{pc::kGlyphHeight}, std::uint32_t{pc::kGlyphHeight}, 8u}) {
    PutLe(out, field, 4);
  }
  PutGlyphs(out, font.bitmap);
  for (const std::vector<std::u32string>& texts : font.unicode) {
    // Single characters first, then sequences, each after its mark.
    for (const std::u32string& text : texts) {
      if (text.size() == 1 && IsValidCharacter(text[0])) PutUtf8(out, text[0]);
    }
    for (const std::u32string& text : texts) {
      if (text.size() < 2 || !std::all_of(text.begin(), text.end(), IsValidCharacter)) continue;
      out.push_back(kPsf2Sequence);
      for (const char32_t c : text) PutUtf8(out, c);
    }
    out.push_back(kPsf2EndOfGlyph);
  }
  return out;
}

bool FitsPsf1(const std::u32string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char32_t c) {
    return c <= kPsf1Largest && IsValidCharacter(c);
  });
}

std::string Psf1(const BuiltFont& font) {
  bool sequences = false;
  for (const auto& texts : font.unicode) {
    for (const std::u32string& text : texts) sequences |= text.size() > 1 && FitsPsf1(text);
  }
  std::string out(kPsf1Magic, sizeof kPsf1Magic);
  out.push_back(static_cast<char>(kPsf1HasTable | (sequences ? kPsf1HasSequences : 0)));
  out.push_back(static_cast<char>(pc::kGlyphHeight));
  PutGlyphs(out, font.bitmap);
  for (const std::vector<std::u32string>& texts : font.unicode) {
    for (const std::u32string& text : texts) {
      if (text.size() == 1 && FitsPsf1(text)) PutLe(out, text[0], 2);
    }
    for (const std::u32string& text : texts) {
      if (text.size() < 2 || !FitsPsf1(text)) continue;
      PutLe(out, kPsf1Sequence, 2);
      for (const char32_t c : text) PutLe(out, c, 2);
    }
    PutLe(out, kPsf1EndOfGlyph, 2);
  }
  return out;
}

std::string Raw(const BuiltFont& font) {
  std::string out;
  PutGlyphs(out, font.bitmap);
  return out;
}

}  // namespace

std::optional<Format> FormatNamed(std::string_view name) {
  for (const FormatRow& row : kFormats)
    if (row.name == name) return row.format;
  return std::nullopt;
}

std::optional<Format> FormatOfPath(std::string_view path) {
  for (const FormatRow& row : kFormats) {
    for (const std::string_view extension : row.extensions) {
      if (!extension.empty() && path.size() > extension.size() && path.ends_with(extension)) {
        return row.format;
      }
    }
  }
  return std::nullopt;
}

std::string_view FormatName(Format format) {
  for (const FormatRow& row : kFormats)
    if (row.format == format) return row.name;
  return {};
}

std::string FontBytes(Format format, const BuiltFont& font, const FontFileOptions& options) {
  switch (format) {
    case Format::kPsf:
      return Psf2(font);
    case Format::kPsf1:
      return Psf1(font);
    case Format::kRaw:
      return Raw(font);
    case Format::kBdf:
      return Bdf(font, options.names);
    case Format::kOtb:
      return OpenTypeBitmapFont(FontGlyphs(font), options.names);
    case Format::kTtf:
      return TrueTypeFont(FontGlyphs(font), options.names);
    case Format::kC:
      return CHeader(font, options);
    case Format::kPng:
      break;
  }
  return {};
}

}  // namespace fontbuild
