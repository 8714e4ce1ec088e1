/*
 * Turns a font file's bytes into the editor's 256-glyph 8 x 16 bitmap, plus any glyphs beyond 256
 * and the Unicode texts a table assigns to each glyph. ParseFont picks a parser by the leading
 * bytes: PSF2, then PSF1, else a file of exactly kRawFontSize bytes taken as bare glyphs. Each
 * parser checks its header and that all glyph bytes are present, then copies them through Glyphs.
 * If the header says a table follows, it is read from just after the glyph data through ReadTable,
 * which fills the result only when every entry reads to its end mark. A failure comes back as a
 * result with no font and a message that starts with the name.
 */
#include "pc/font_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "utf8/utf8.h"

namespace pc {
namespace {

constexpr std::uint8_t kPsf1Magic[] = {0x36, 0x04};
constexpr std::size_t kPsf1HeaderSize = 4;
constexpr std::uint8_t kPsf1Mode512 = 0x01;
constexpr std::uint8_t kPsf1ModeHasTable = 0x02;
constexpr std::uint8_t kPsf1ModeHasSequences = 0x04;
constexpr std::uint16_t kPsf1Sequence = 0xFFFE;
constexpr std::uint16_t kPsf1EndOfGlyph = 0xFFFF;

constexpr std::uint8_t kPsf2Magic[] = {0x72, 0xB5, 0x4A, 0x86};
constexpr std::size_t kPsf2HeaderSize = 32;
constexpr std::uint32_t kPsf2HasTable = 0x01;
constexpr std::uint8_t kPsf2Sequence = 0xFE;
constexpr std::uint8_t kPsf2EndOfGlyph = 0xFF;

bool StartsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> magic) {
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// Assembles four bytes at offset, least significant first. The caller must keep offset + 4 within
// bytes; ParsePsf2 does so by checking for the whole 32-byte header first.
std::uint32_t ReadLe32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return std::uint32_t{bytes[offset]} | std::uint32_t{bytes[offset + 1]} << 8 |
         std::uint32_t{bytes[offset + 2]} << 16 | std::uint32_t{bytes[offset + 3]} << 24;
}

// A failed load has no font, no table and no extra glyphs, and its error text is the name, a colon
// and the reason.
FontLoadResult Fail(const std::string& name, const std::string& what) {
  return {std::nullopt, name + ": " + what, std::nullopt, {}};
}

// Copies count glyphs of 16 bytes each, starting at offset: the first 256 are the font, the rest
// extra, with no Unicode entries yet. The caller has checked that they are there.
FontLoadResult Glyphs(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t count) {
  FontBitmap font;
  const std::uint8_t* at = bytes.data() + offset;
  std::copy_n(at, kRawFontSize, font.rows.begin());
  at += kRawFontSize;
  ExtraGlyphs extra;
  // count is never below kFontGlyphCount here: raw fonts pass 256, PSF1 passes 256 or 512, and
  // PSF2 checks length first. A 512-glyph PSF1 gives 256 extra glyphs.
  extra.glyphs.resize(count - kFontGlyphCount);
  // Each extra glyph starts with an empty Unicode entry. It stays empty when no table is read or
  // the table fails.
  extra.unicode.resize(extra.glyphs.size());
  for (Glyph& glyph : extra.glyphs) {
    std::copy_n(at, kGlyphHeight, glyph.begin());
    at += kGlyphHeight;
  }
  return {font, {}, std::nullopt, std::move(extra)};
}

// Reads the texts of one glyph's table entry: units from next() up to the end mark, a
// sequence mark starting a new text. Gives nothing when the table ends early or is damaged.
template <typename Next>
std::optional<std::vector<std::u32string>> ReadEntry(Next next, char32_t sequenceMark,
                                                     char32_t endMark) {
  std::vector<std::u32string> texts;
  bool inSequence = false;
  // Example: units A, B, sequence mark, C, D, end mark give the texts "A", "B" and "CD". Before
  // the first sequence mark each unit is its own text; after it, units join the last text until
  // the next mark or the end.
  for (;;) {
    const std::optional<char32_t> unit = next();
    if (!unit) return std::nullopt;
    if (*unit == endMark) return texts;
    if (*unit == sequenceMark) {
      texts.emplace_back();
      inSequence = true;
    } else if (inSequence) {
      texts.back().push_back(*unit);
    } else {
      texts.emplace_back(1, *unit);
    }
  }
}

// The entries of every glyph into result, the first 256 as its table and the rest beside the
// extra glyphs; readUnit reads the table's next unit. A table that ends early or is damaged is
// left out whole.
template <typename ReadUnit>
void ReadTable(ReadUnit readUnit, char32_t sequenceMark, char32_t endMark, FontLoadResult& result) {
  FontUnicodeTable table;
  std::vector<UnicodeEntry> extra(result.extra.glyphs.size());
  for (UnicodeEntry& entry : table) {
    std::optional<UnicodeEntry> texts = ReadEntry(readUnit, sequenceMark, endMark);
    // Returning here leaves result untouched. A table damaged anywhere, even in its last entry,
    // loses every entry, and the extra glyphs keep the empty entries Glyphs gave them.
    if (!texts) return;
    entry = std::move(*texts);
  }
  for (UnicodeEntry& entry : extra) {
    std::optional<UnicodeEntry> texts = ReadEntry(readUnit, sequenceMark, endMark);
    if (!texts) return;
    entry = std::move(*texts);
  }
  result.unicode = std::move(table);
  result.extra.unicode = std::move(extra);
}

void ReadPsf1Table(std::span<const std::uint8_t> bytes, std::size_t at, FontLoadResult& result) {
  // The lambda captures at by reference, so every copy that ReadTable and ReadEntry make of it
  // advances one shared position through the table.
  auto next = [&]() -> std::optional<char32_t> {
    if (at + 2 > bytes.size()) return std::nullopt;
    // Units are 16-bit little endian: bytes 0x41 0x00 give 0x41. A lone last byte counts as the
    // table ending early.
    const char32_t unit = bytes[at] | bytes[at + 1] << 8;
    at += 2;
    return unit;
  };
  ReadTable(next, kPsf1Sequence, kPsf1EndOfGlyph, result);
}

// The end and sequence marks are bytes that never start a UTF-8 character, so they are told
// apart before decoding.
void ReadPsf2Table(std::span<const std::uint8_t> bytes, std::size_t at, FontLoadResult& result) {
  // These values lie above the largest code point, so no decoded character can be mistaken for a
  // mark.
  constexpr char32_t kSequence = 0x110000, kEnd = 0x110001;  // beyond Unicode
  auto next = [&]() -> std::optional<char32_t> {
    if (at >= bytes.size()) return std::nullopt;
    // A mark byte is consumed here and mapped to its value above Unicode; any other byte is handed
    // to utf8::Decode at the same position.
    if (bytes[at] == kPsf2Sequence || bytes[at] == kPsf2EndOfGlyph) {
      return bytes[at++] == kPsf2Sequence ? kSequence : kEnd;
    }
    return utf8::Decode(bytes, at);
  };
  ReadTable(next, kSequence, kEnd, result);
}

std::string Truncated(const char* format, std::uint64_t glyphs, std::uint64_t needed,
                      std::size_t have) {
  return std::string(format) + " glyph data is cut short: " + std::to_string(glyphs) +
         " glyphs need " + std::to_string(needed) + " bytes, the file has " + std::to_string(have);
}

FontLoadResult ParsePsf1(std::span<const std::uint8_t> bytes, const std::string& name) {
  if (bytes.size() < kPsf1HeaderSize) {
    return Fail(name, "PSF1 header is cut short (" + std::to_string(bytes.size()) + " bytes)");
  }
  const std::uint8_t mode = bytes[2];
  const std::uint8_t height = bytes[3];
  if (height != kGlyphHeight) return Fail(name, "PSF1 font of " + WrongGlyphSize(8, height));
  const std::uint64_t glyphs = (mode & kPsf1Mode512) != 0 ? 512 : 256;
  // PSF1 glyphs are 8 pixels wide, so only the height is checked. needed is 4 + 256 * 16 = 4100
  // bytes, or 8196 with the 512-glyph bit, and any table starts there.
  const std::uint64_t needed = kPsf1HeaderSize + glyphs * kGlyphHeight;
  if (bytes.size() < needed) return Fail(name, Truncated("PSF1", glyphs, needed, bytes.size()));
  FontLoadResult result = Glyphs(bytes, kPsf1HeaderSize, glyphs);
  // Either mode bit means a table follows the glyphs. Without one, result.unicode stays empty.
  if ((mode & (kPsf1ModeHasTable | kPsf1ModeHasSequences)) != 0) {
    ReadPsf1Table(bytes, needed, result);
  }
  return result;
}

FontLoadResult ParsePsf2(std::span<const std::uint8_t> bytes, const std::string& name) {
  if (bytes.size() < kPsf2HeaderSize) {
    return Fail(name, "PSF2 header is cut short (" + std::to_string(bytes.size()) + " bytes)");
  }
  // These fields sit at fixed offsets inside the 32-byte header that the size check above
  // guarantees. The flags at offset 12 are read only when deciding on the table.
  const std::uint32_t header_size = ReadLe32(bytes, 8);
  const std::uint32_t length = ReadLe32(bytes, 16);
  const std::uint32_t glyph_size = ReadLe32(bytes, 20);
  const std::uint32_t height = ReadLe32(bytes, 24);
  const std::uint32_t width = ReadLe32(bytes, 28);

  // The glyphs start at header_size, which may be larger than 32 but not larger than the file.
  if (header_size < kPsf2HeaderSize) {
    return Fail(name, "PSF2 header size " + std::to_string(header_size) +
                          " is smaller than the 32-byte header");
  }
  if (header_size > bytes.size()) {
    return Fail(name, "PSF2 header size " + std::to_string(header_size) +
                          " points past the end of the file (" + std::to_string(bytes.size()) +
                          " bytes)");
  }
  if (width != kGlyphWidth || height != kGlyphHeight) {
    return Fail(name, "PSF2 font of " + WrongGlyphSize(width, height));
  }
  // One byte per row for 8 pixels, so 16 bytes per glyph.
  if (glyph_size != kGlyphHeight) {
    return Fail(name, "PSF2 glyphs take " + std::to_string(glyph_size) +
                          " bytes each; 8 x 16 glyphs take 16");
  }
  if (length < kFontGlyphCount) {
    return Fail(name, "PSF2 font has " + std::to_string(length) + " glyphs; 256 are needed");
  }
  // All three are below 2^32 and glyph_size is 16, so this cannot overflow 64 bits.
  const std::uint64_t needed = std::uint64_t{header_size} + std::uint64_t{length} * glyph_size;
  // Example: header_size 32 and 512 glyphs need 32 + 512 * 16 = 8224 bytes. The table, when the
  // flag is set, starts right at that offset.
  if (bytes.size() < needed) return Fail(name, Truncated("PSF2", length, needed, bytes.size()));
  FontLoadResult result = Glyphs(bytes, header_size, length);
  if ((ReadLe32(bytes, 12) & kPsf2HasTable) != 0) ReadPsf2Table(bytes, needed, result);
  return result;
}

}  // namespace

FontLoadResult ParseFont(std::span<const std::uint8_t> bytes, const std::string& name) {
  // PSF2 is tried before PSF1, and both before the raw size. A 4096-byte file that starts with
  // either magic therefore succeeds or fails in that parser, never as raw glyphs.
  if (StartsWith(bytes, kPsf2Magic)) return ParsePsf2(bytes, name);
  if (StartsWith(bytes, kPsf1Magic)) return ParsePsf1(bytes, name);
  if (bytes.size() == kRawFontSize) return Glyphs(bytes, 0, kFontGlyphCount);
  return Fail(name, "not a PSF1 or PSF2 font and not a raw 4096-byte font (" +
                        std::to_string(bytes.size()) + " bytes)");
}

std::string WrongGlyphSizes(const std::string& sizes) {
  return sizes + " glyphs; runeloom edits " + std::to_string(kGlyphWidth) + " x " +
         std::to_string(kGlyphHeight);
}

std::string WrongGlyphSize(std::uint64_t width, std::uint64_t height) {
  return WrongGlyphSizes(std::to_string(width) + " x " + std::to_string(height));
}

// Looks only at the leading bytes, the same tests ParseFont uses to choose a parser, without
// checking anything after them.
bool StartsLikePsf(std::span<const std::uint8_t> bytes) {
  return StartsWith(bytes, kPsf2Magic) || StartsWith(bytes, kPsf1Magic);
}

const FontBitmap& StandardFont() {
  // Built once, on the first call, by the same ParseFont path a user's file takes. A
  // function-local static is initialized thread-safely and lives until the program ends, so the
  // returned reference stays valid.
  static const FontBitmap font = [] {
    const std::span<const unsigned char> data = StandardFontData();
    FontLoadResult result = ParseFont(data, "standard font");
    // When the built-in data fails to parse there is no font to fall back on, so the program
    // reports why and aborts.
    if (!result.font) {
      std::fprintf(stderr, "runeloom: the built-in font is damaged: %s\n", result.error.c_str());
      std::abort();
    }
    return *result.font;
  }();
  return font;
}

}  // namespace pc
