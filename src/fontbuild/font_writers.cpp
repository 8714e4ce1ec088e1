/*
 * Turns a built font into the bytes of a chosen file format and maps format names and file
 * extensions to formats through kFormats. FontBytes writes PSF2, PSF1 and raw output here and
 * hands BDF, OpenType bitmap, TrueType and C header to other writers. A BuiltFont holds the 256
 * codes' glyphs followed by any extra glyphs from a base font, with Unicode entries in the same
 * order, and the PSF writers emit glyphs and entries in that one order so the nth entry belongs to
 * the nth glyph.
 */
#include "fontbuild/font_writers.h"

#include <algorithm>

#include "fontbuild/format_writers.h"
#include "fontbuild/sfnt_fonts.h"
#include "utf8/utf8.h"

namespace fontbuild {
namespace {

constexpr char kPsf2Magic[] = {'\x72', '\xB5', '\x4A', '\x86'};
constexpr std::uint32_t kPsf2HeaderSize = 32;
constexpr std::uint32_t kPsf2HasTable = 0x01;
constexpr char kPsf2Sequence = '\xFE', kPsf2EndOfGlyph = '\xFF';

constexpr char kPsf1Magic[] = {'\x36', '\x04'};
constexpr std::uint8_t kPsf1Mode512 = 0x01, kPsf1HasTable = 0x02, kPsf1HasSequences = 0x04;
constexpr std::size_t kPsf1MostGlyphs = 512;
constexpr char32_t kPsf1Sequence = 0xFFFE, kPsf1EndOfGlyph = 0xFFFF;
constexpr char32_t kPsf1Largest = 0xFFFD;  // larger characters do not fit its 16-bit units

constexpr char32_t kLargestUnicode = 0x10FFFF;

// Writes the lowest bytes of value, least significant first; for example, 0x1234 with 2 bytes
// gives 0x34 then 0x12.
void PutLe(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

void PutGlyphs(std::string& out, const pc::FontBitmap& bitmap) {
  out.append(reinterpret_cast<const char*>(bitmap.rows.data()), bitmap.rows.size());
}

// The 256 codes' glyphs, then a base font's glyphs past them.
void PutAllGlyphs(std::string& out, const BuiltFont& font) {
  PutGlyphs(out, font.bitmap);
  for (const pc::Glyph& glyph : font.extra.glyphs) {
    out.append(reinterpret_cast<const char*>(glyph.data()), glyph.size());
  }
}

// Every glyph's Unicode entry, the 256 codes' and then the extra glyphs'.
template <typename PutEntry>
void PutAllEntries(const BuiltFont& font, PutEntry put) {
  // Same order as PutAllGlyphs, so entries line up with glyphs.
  for (const pc::UnicodeEntry& texts : font.unicode) put(texts);
  for (const pc::UnicodeEntry& texts : font.extra.unicode) put(texts);
}

std::size_t GlyphCount(const BuiltFont& font) {
  return pc::kFontGlyphCount + font.extra.glyphs.size();
}

// Excludes surrogates and anything above U+10FFFF, which cannot be encoded as UTF-8.
bool IsValidCharacter(char32_t c) { return c <= kLargestUnicode && (c < 0xD800 || c > 0xDFFF); }

std::string Psf2(const BuiltFont& font) {
  std::string out(kPsf2Magic, sizeof kPsf2Magic);
  // Fields after the magic: version 0, header size, table flag, glyph count, bytes per glyph,
  // height, width 8. An 8-dot row is one byte, so bytes per glyph equals the height.
  for (const std::uint32_t field :
       {0u, kPsf2HeaderSize, kPsf2HasTable, static_cast<std::uint32_t>(GlyphCount(font)),
        std::uint32_t{pc::kGlyphHeight}, std::uint32_t{pc::kGlyphHeight}, 8u}) {
    PutLe(out, field, 4);
  }
  PutAllGlyphs(out, font);
  PutAllEntries(font, [&](const pc::UnicodeEntry& texts) {
    // Single characters first, then sequences, each after its mark.
    for (const std::u32string& text : texts) {
      // Invalid characters are dropped, but the end-of-glyph mark is still written, so later
      // entries stay paired with their glyphs.
      if (text.size() == 1 && IsValidCharacter(text[0])) utf8::Append(out, text[0]);
    }
    for (const std::u32string& text : texts) {
      if (text.size() < 2 || !std::all_of(text.begin(), text.end(), IsValidCharacter)) continue;
      out.push_back(kPsf2Sequence);
      for (const char32_t c : text) utf8::Append(out, c);
    }
    out.push_back(kPsf2EndOfGlyph);
  });
  return out;
}

// The character must fit a 16-bit unit and stay below 0xFFFE and 0xFFFF, which PSF1 uses as its
// markers.
bool FitsPsf1(const std::u32string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char32_t c) {
    return c <= kPsf1Largest && IsValidCharacter(c);
  });
}

// PSF1 holds 256 or 512 glyphs: a base font's extra glyphs past 512 are left out, and a font
// with fewer extra glyphs is padded with blank ones.
std::string Psf1(const BuiltFont& font) {
  // The copy lets extra glyphs be trimmed or padded without changing the caller's font.
  BuiltFont fitted = font;
  if (!fitted.extra.glyphs.empty()) {
    // resize truncates past 512 glyphs or pads with value-initialised glyphs. The table is resized
    // to match so every glyph keeps one entry. With no extra glyphs the font stays at 256, without
    // the 512 flag.
    fitted.extra.glyphs.resize(kPsf1MostGlyphs - pc::kFontGlyphCount);
    fitted.extra.unicode.resize(fitted.extra.glyphs.size());
  }
  bool sequences = false;
  PutAllEntries(fitted, [&](const pc::UnicodeEntry& texts) {
    // Uses the same test as the sequence writer below, so the flag is set only when a sequence is
    // actually written.
    for (const std::u32string& text : texts) sequences |= text.size() > 1 && FitsPsf1(text);
  });
  std::string out(kPsf1Magic, sizeof kPsf1Magic);
  out.push_back(static_cast<char>(kPsf1HasTable | (sequences ? kPsf1HasSequences : 0) |
                                  (fitted.extra.glyphs.empty() ? 0 : kPsf1Mode512)));
  out.push_back(static_cast<char>(pc::kGlyphHeight));
  PutAllGlyphs(out, fitted);
  PutAllEntries(fitted, [&](const pc::UnicodeEntry& texts) {
    for (const std::u32string& text : texts) {
      if (text.size() == 1 && FitsPsf1(text)) PutLe(out, text[0], 2);
    }
    for (const std::u32string& text : texts) {
      if (text.size() < 2 || !FitsPsf1(text)) continue;
      PutLe(out, kPsf1Sequence, 2);
      for (const char32_t c : text) PutLe(out, c, 2);
    }
    PutLe(out, kPsf1EndOfGlyph, 2);
  });
  return out;
}

// Only the 256 codes' rows with no header or table; extra glyphs from a base are not included.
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
      // The first row of kFormats with a matching extension wins. A path no longer than the
      // extension matches nothing.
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
  // A format with no row in the table gets an empty name.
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
