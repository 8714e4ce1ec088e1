#include "fontbuild/font_writers.h"

#include <algorithm>
#include <bitset>
#include <cstdio>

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
  for (const pc::UnicodeEntry& texts : font.unicode) put(texts);
  for (const pc::UnicodeEntry& texts : font.extra.unicode) put(texts);
}

std::size_t GlyphCount(const BuiltFont& font) {
  return pc::kFontGlyphCount + font.extra.glyphs.size();
}

bool IsValidCharacter(char32_t c) { return c <= kLargestUnicode && (c < 0xD800 || c > 0xDFFF); }

std::string Psf2(const BuiltFont& font) {
  std::string out(kPsf2Magic, sizeof kPsf2Magic);
  for (const std::uint32_t field :
       {0u, kPsf2HeaderSize, kPsf2HasTable, static_cast<std::uint32_t>(GlyphCount(font)),
        std::uint32_t{pc::kGlyphHeight}, std::uint32_t{pc::kGlyphHeight}, 8u}) {
    PutLe(out, field, 4);
  }
  PutAllGlyphs(out, font);
  PutAllEntries(font, [&](const pc::UnicodeEntry& texts) {
    // Single characters first, then sequences, each after its mark.
    for (const std::u32string& text : texts) {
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

bool FitsPsf1(const std::u32string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char32_t c) {
    return c <= kPsf1Largest && IsValidCharacter(c);
  });
}

// PSF1 holds 256 or 512 glyphs: a base font's extra glyphs past 512 are left out, and a font
// with fewer extra glyphs is padded with blank ones.
std::string Psf1(const BuiltFont& font) {
  BuiltFont fitted = font;
  if (!fitted.extra.glyphs.empty()) {
    fitted.extra.glyphs.resize(kPsf1MostGlyphs - pc::kFontGlyphCount);
    fitted.extra.unicode.resize(fitted.extra.glyphs.size());
  }
  bool sequences = false;
  PutAllEntries(fitted, [&](const pc::UnicodeEntry& texts) {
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

std::string Raw(const BuiltFont& font) {
  std::string out;
  PutGlyphs(out, font.bitmap);
  return out;
}

std::string Hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// SWIDTH is the 8-pixel advance in thousandths of the 16-pixel size.
constexpr int kBdfPixelSize = 16, kBdfAscent = 12, kBdfDescent = 4;
constexpr int kBdfSwidth = 8 * 1000 / kBdfPixelSize;

std::string Bdf(const BuiltFont& font) {
  std::string out =
      "STARTFONT 2.1\n"
      "FONT -Runeloom-Runeloom-Medium-R-Normal--16-160-75-75-C-80-ISO10646-1\n"
      "SIZE 16 75 75\n"
      "FONTBOUNDINGBOX 8 16 0 -4\n"
      "STARTPROPERTIES 8\n"
      "FOUNDRY \"Runeloom\"\n"
      "FAMILY_NAME \"Runeloom\"\n"
      "PIXEL_SIZE 16\n"
      "SPACING \"C\"\n"
      "FONT_ASCENT " +
      std::to_string(kBdfAscent) + "\nFONT_DESCENT " + std::to_string(kBdfDescent) +
      "\n"
      "CHARSET_REGISTRY \"ISO10646\"\n"
      "CHARSET_ENCODING \"1\"\n"
      "ENDPROPERTIES\n"
      "CHARS 256\n";
  // A character given to an earlier code leaves a later one unencoded.
  std::bitset<kLargestUnicode + 1> used;
  for (std::size_t code = 0; code < pc::kFontGlyphCount; ++code) {
    const auto c = CodeCharacter(font, static_cast<std::uint8_t>(code));
    const bool encoded = c && !used[*c];
    if (encoded) used.set(*c);
    out += "STARTCHAR code" + Hex(static_cast<unsigned>(code), 2) + "\n";
    out += encoded ? "ENCODING " + std::to_string(*c) + "\n" : "ENCODING -1\n";
    out += "SWIDTH " + std::to_string(kBdfSwidth) + " 0\nDWIDTH 8 0\nBBX 8 16 0 -4\nBITMAP\n";
    for (const std::uint8_t row : font.bitmap.Glyph(static_cast<std::uint8_t>(code))) {
      out += Hex(row, 2) + "\n";
    }
    out += "ENDCHAR\n";
  }
  return out + "ENDFONT\n";
}

// The character in a comment, when it can stand there: not a control.
std::string CommentCharacter(std::optional<char32_t> c) {
  if (!c) return "";
  std::string text = " U+" + Hex(*c, 4);
  if (*c > 0x20 && *c != 0x7F && !(*c >= 0x80 && *c < 0xA0) && IsValidCharacter(*c)) {
    text += " ";
    utf8::Append(text, *c);
  }
  return text;
}

std::string CHeader(const BuiltFont& font, const std::string& symbol) {
  std::string guard = "RUNELOOM_FONT_";
  for (const char c : symbol) guard.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
  std::string out =
      "/* An 8 x 16 font built by runeloom-font: 16 rows per code, top row first,\n"
      "   bit 7 the leftmost pixel. */\n"
      "#ifndef " +
      guard + "\n#define " + guard +
      "\n\n"
      "static const unsigned char " +
      symbol + "[256][16] = {\n";
  for (std::size_t code = 0; code < pc::kFontGlyphCount; ++code) {
    out += "    {";
    const auto glyph = font.bitmap.Glyph(static_cast<std::uint8_t>(code));
    for (std::size_t row = 0; row < glyph.size(); ++row) {
      out += (row == 0 ? "0x" : ", 0x") + Hex(glyph[row], 2);
    }
    out += "}, /* " + Hex(static_cast<unsigned>(code), 2) + "h" +
           CommentCharacter(CodeCharacter(font, static_cast<std::uint8_t>(code))) + " */\n";
  }
  return out + "};\n\n#endif\n";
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

std::optional<char32_t> CodeCharacter(const BuiltFont& font, std::uint8_t code) {
  for (const std::u32string& text : font.unicode[code])
    if (text.size() == 1) return text[0];
  return std::nullopt;
}

namespace {
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsLetterOrDigit(char c) { return IsLetter(c) || (c >= '0' && c <= '9'); }
}  // namespace

bool IsCIdentifier(std::string_view name) {
  return !name.empty() && IsLetter(name[0]) &&
         std::all_of(name.begin(), name.end(), IsLetterOrDigit);
}

std::string SymbolFromPath(std::string_view path) {
  std::string_view name = path.substr(path.find_last_of('/') + 1);
  name = name.substr(0, name.find('.'));
  std::string symbol;
  for (const char c : name) symbol.push_back(IsLetterOrDigit(c) ? c : '_');
  if (!IsCIdentifier(symbol)) symbol.insert(0, "font_");
  return symbol;
}

std::string FontBytes(Format format, const BuiltFont& font, const std::string& symbol) {
  switch (format) {
    case Format::kPsf:
      return Psf2(font);
    case Format::kPsf1:
      return Psf1(font);
    case Format::kRaw:
      return Raw(font);
    case Format::kBdf:
      return Bdf(font);
    case Format::kC:
      return CHeader(font, symbol);
    case Format::kPng:
      break;
  }
  return {};
}

}  // namespace fontbuild
