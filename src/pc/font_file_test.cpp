/*
 * Builds PSF1, PSF2 and raw font images byte by byte and checks what ParseFont makes of them: the
 * accepted formats, the exact message for each kind of damage, which Unicode tables are kept, the
 * glyphs past the first 256, and that no prefix of a good file passes. Every image takes its glyph
 * bytes from GlyphData, so each accepted case must equal ExpectedFont. A second suite checks
 * StandardFont against the asset file and against shapes that particular glyphs must have.
 */
#include "pc/font_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace pc {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Glyph data in which every row of every glyph differs from its neighbours, so that an offset
// or a mix-up of glyphs shows.
Bytes GlyphData(std::size_t glyphs) {
  Bytes data(glyphs * 16);
  for (std::size_t i = 0; i < data.size(); ++i) {
    // Byte i is (i / 16) * 7 + (i % 16) * 31 + 1, cut to eight bits: glyph 0 rows 0 and 1 are 1
    // and 32, and glyph 1 row 0 is 8. The step of 31 is odd, so the 16 rows of a glyph all differ.
    data[i] = static_cast<std::uint8_t>((i / 16) * 7 + (i % 16) * 31 + 1);
  }
  return data;
}

FontBitmap ExpectedFont() {
  FontBitmap font;
  const Bytes data = GlyphData(256);
  std::copy(data.begin(), data.end(), font.rows.begin());
  return font;
}

// Magic 36h 04h, the mode byte, then the glyph height. glyph_bytes need not be whole glyphs, so
// enough glyphs are made and the data cut: 4095 gives 256 glyphs less one byte. As the cases use
// them, mode 01h asks for 512 glyphs and 02h announces a Unicode table.
Bytes Psf1(std::uint8_t mode, std::uint8_t height, std::size_t glyph_bytes) {
  Bytes bytes = {0x36, 0x04, mode, height};
  const Bytes data = GlyphData((glyph_bytes + 15) / 16);
  bytes.insert(bytes.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(glyph_bytes));
  return bytes;
}

// The defaults describe a valid font of 256 glyphs, 16 bytes each, 8 wide and 16 high, behind a
// 32-byte header. Flag 1 announces a Unicode table.
struct Psf2Header {
  std::uint32_t header_size = 32;
  std::uint32_t flags = 0;
  std::uint32_t length = 256;
  std::uint32_t glyph_size = 16;
  std::uint32_t height = 16;
  std::uint32_t width = 8;
};

// Lowest byte first, the order PSF2 uses for its header fields.
void PutLe32(Bytes& bytes, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) {
    bytes.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

// The header, padding up to header_size when that is larger (header sizes meant to point past the
// end get none), then glyph_bytes of glyph data.
Bytes Psf2(const Psf2Header& header, std::size_t glyph_bytes) {
  Bytes bytes = {0x72, 0xB5, 0x4A, 0x86};
  for (std::uint32_t field : {0u, header.header_size, header.flags, header.length,
                              header.glyph_size, header.height, header.width}) {
    PutLe32(bytes, field);
  }
  // Only sizes above the 32 bytes written and below 1024 are padded, with EEh: 40 adds 8 bytes,
  // while 16 adds none and leaves the glyph data at offset 32.
  if (header.header_size > bytes.size() && header.header_size < 1024) {
    bytes.resize(header.header_size, 0xEE);
  }
  const Bytes data = GlyphData((glyph_bytes + 15) / 16);
  bytes.insert(bytes.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(glyph_bytes));
  return bytes;
}

Bytes Psf2(const Psf2Header& header) { return Psf2(header, std::size_t{header.length} * 16); }

// Used as a table tail: in PSF1, 512 FFh bytes make 256 empty entries, each closed by FFFFh.
Bytes WithTail(Bytes bytes, std::size_t extra) {
  bytes.insert(bytes.end(), extra, 0xFF);
  return bytes;
}

Bytes Prefix(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

struct GoodCase {
  const char* label;
  Bytes bytes;
};

TEST(FontFileTest, ParsesEachAcceptedFormat) {
  // The PSF2 table tail of 300 FFh bytes cannot close 512 entries, so that case shows that a short
  // table does not cost the glyphs.
  const GoodCase kCases[] = {
      {"PSF1 256", Psf1(0x00, 16, 256 * 16)},
      {"PSF1 512 keeps the first 256", Psf1(0x01, 16, 512 * 16)},
      {"PSF1 with a Unicode table", WithTail(Psf1(0x02, 16, 256 * 16), 512)},
      {"PSF2 256", Psf2({})},
      {"PSF2 512 with a longer header and a Unicode table",
       WithTail(Psf2({.header_size = 40, .flags = 1, .length = 512}), 300)},
      {"raw 4096", GlyphData(256)},
  };
  const FontBitmap expected = ExpectedFont();
  for (const GoodCase& c : kCases) {
    SCOPED_TRACE(c.label);
    const FontLoadResult result = ParseFont(c.bytes, "good.psf");
    ASSERT_TRUE(result.font.has_value()) << result.error;
    EXPECT_EQ(result.error, "");
    EXPECT_TRUE(*result.font == expected);
  }
}

struct BadCase {
  const char* label;
  Bytes bytes;
  std::string error;  // what follows "bad.psf: "
};

TEST(FontFileTest, RefusesBadInputSayingWhatIsWrong) {
  // PSF1 needs 4 header bytes plus 16 per glyph, 4100 for 256 and 8196 for 512; PSF2 needs 32 plus
  // 16 per glyph, 4128 for 256. Length FFFFFFFFh needs 4294967295 * 16 + 32 = 68719476752, which
  // is counted without wrapping at 32 bits.
  const BadCase kCases[] = {
      {"empty", {}, "not a PSF1 or PSF2 font and not a raw 4096-byte font (0 bytes)"},
      {"raw 4095", Bytes(4095, 0),
       "not a PSF1 or PSF2 font and not a raw 4096-byte font (4095 bytes)"},
      {"raw 4097", Bytes(4097, 0),
       "not a PSF1 or PSF2 font and not a raw 4096-byte font (4097 bytes)"},
      {"PSF1 header cut short", {0x36, 0x04, 0x00}, "PSF1 header is cut short (3 bytes)"},
      {"PSF1 8 rows", Psf1(0x00, 8, 256 * 8), "PSF1 font of 8 x 8 glyphs; runeloom edits 8 x 16"},
      {"PSF1 data cut short", Psf1(0x00, 16, 256 * 16 - 1),
       "PSF1 glyph data is cut short: 256 glyphs need 4100 bytes, the file has 4099"},
      {"PSF1 512 holding 256", Psf1(0x01, 16, 256 * 16),
       "PSF1 glyph data is cut short: 512 glyphs need 8196 bytes, the file has 4100"},
      {"PSF2 header cut short", Prefix(Psf2({}), 31), "PSF2 header is cut short (31 bytes)"},
      {"PSF2 9 wide", Psf2({.width = 9}), "PSF2 font of 9 x 16 glyphs; runeloom edits 8 x 16"},
      {"PSF2 14 high", Psf2({.height = 14}), "PSF2 font of 8 x 14 glyphs; runeloom edits 8 x 16"},
      {"PSF2 glyph size not 16", Psf2({.glyph_size = 32}, 4096),
       "PSF2 glyphs take 32 bytes each; 8 x 16 glyphs take 16"},
      {"PSF2 128 glyphs", Psf2({.length = 128}), "PSF2 font has 128 glyphs; 256 are needed"},
      {"PSF2 header size too small", Psf2({.header_size = 16}, 4096),
       "PSF2 header size 16 is smaller than the 32-byte header"},
      {"PSF2 header size past the end", Psf2({.header_size = 5000}, 0),
       "PSF2 header size 5000 points past the end of the file (32 bytes)"},
      {"PSF2 data cut short", Psf2({}, 4095),
       "PSF2 glyph data is cut short: 256 glyphs need 4128 bytes, the file has 4127"},
      {"PSF2 huge header size", Psf2({.header_size = 0xFFFFFFFF, .length = 0xFFFFFFFF}, 4096),
       "PSF2 header size 4294967295 points past the end of the file (4128 bytes)"},
      {"PSF2 huge length", Psf2({.length = 0xFFFFFFFF}, 4096),
       "PSF2 glyph data is cut short: 4294967295 glyphs need 68719476752 bytes, the file has 4128"},
      {"PSF2 huge sizes",
       Psf2({.glyph_size = 0xFFFFFFFF, .height = 0xFFFFFFFF, .width = 0xFFFFFFFF}),
       "PSF2 font of 4294967295 x 4294967295 glyphs; runeloom edits 8 x 16"},
  };
  for (const BadCase& c : kCases) {
    SCOPED_TRACE(c.label);
    // Where a header is wrong in several ways, the message shows which check comes first: a header
    // size past the end is reported before the glyph count, and the glyph dimensions before the
    // glyph size.
    const FontLoadResult result = ParseFont(c.bytes, "bad.psf");
    EXPECT_FALSE(result.font.has_value());
    EXPECT_EQ(result.error, "bad.psf: " + c.error);
  }
}

// A table entry per glyph: code 0 maps to U+0041 and U+00C5 ("Å" in two bytes of UTF-8) and to
// the sequence A + combining ring; code 1 to U+1F600 (four bytes); the rest to nothing.
Bytes Psf2Table(std::size_t glyphs) {
  // FEh begins a sequence inside an entry and FFh closes the entry. The glyphs - 2 further FFh
  // bytes leave the other codes empty, so glyphs must be at least 2.
  Bytes table = {0x41, 0xC3, 0x85, 0xFE, 0x41, 0xCC, 0x8A, 0xFF, 0xF0, 0x9F, 0x98, 0x80, 0xFF};
  table.insert(table.end(), glyphs - 2, 0xFF);
  return table;
}

Bytes Psf1Table(std::size_t glyphs) {
  // The same code-0 entry in PSF1's 16-bit little-endian values, with FFFEh before the sequence
  // and FFFFh to close it. Every code from 1 on is empty, so 256 glyphs give 12 + 255 * 2 = 522
  // bytes.
  Bytes table = {0x41, 0x00, 0xC5, 0x00, 0xFE, 0xFF, 0x41, 0x00, 0x0A, 0x03, 0xFF, 0xFF};
  for (std::size_t i = 1; i < glyphs; ++i) table.insert(table.end(), {0xFF, 0xFF});
  return table;
}

Bytes Joined(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(FontFileTest, KeepsAWholeUnicodeTableAndDropsADamagedOne) {
  struct TableCase {
    const char* label;
    Bytes bytes;
    bool kept;
  };
  // The cut-short cases end inside the table: PSF2 keeps 200 of its 267 table bytes, PSF1 511 of
  // its 522. In the bad UTF-8 case, C3h stands before a byte that cannot continue it. Without the
  // flag, the appended table is not taken.
  const TableCase kCases[] = {
      {"PSF2", Joined(Psf2({.flags = 1}), Psf2Table(256)), true},
      {"PSF2 512 glyphs", Joined(Psf2({.flags = 1, .length = 512}), Psf2Table(512)), true},
      {"PSF2 table cut short", Prefix(Joined(Psf2({.flags = 1}), Psf2Table(256)), 4096 + 32 + 200),
       false},
      {"PSF2 bad UTF-8", Joined(Psf2({.flags = 1}), Joined({0xC3, 0x41}, Psf2Table(256))), false},
      {"PSF2 without the flag", Joined(Psf2({}), Psf2Table(256)), false},
      {"PSF1", Joined(Psf1(0x06, 16, 4096), Psf1Table(256)), true},
      {"PSF1 table cut short", Prefix(Joined(Psf1(0x02, 16, 4096), Psf1Table(256)), 4100 + 511),
       false},
  };
  for (const TableCase& c : kCases) {
    SCOPED_TRACE(c.label);
    const FontLoadResult result = ParseFont(c.bytes, "table.psf");
    ASSERT_TRUE(result.font) << result.error;
    EXPECT_TRUE(*result.font == ExpectedFont());
    ASSERT_EQ(result.unicode.has_value(), c.kept);
    if (!c.kept) continue;
    EXPECT_EQ((*result.unicode)[0], (std::vector<std::u32string>{U"A", U"\u00C5", U"A\u030A"}));
    // The first magic byte tells the formats apart; Psf1Table leaves code 1 empty where Psf2Table
    // maps it.
    const bool psf2 = c.bytes[0] == 0x72;
    EXPECT_EQ((*result.unicode)[1],
              psf2 ? std::vector<std::u32string>{U"\U0001F600"} : std::vector<std::u32string>{});
    EXPECT_TRUE((*result.unicode)[255].empty());
  }
}

// A 512-glyph font keeps its second half and the whole table, the second half's entries beside
// its glyphs; without a table their entries are empty.
TEST(FontFileTest, KeepsTheGlyphsPastTheFirst256) {
  Bytes table = Psf2Table(256);
  table.insert(table.end(), {0x42, 0xFE, 0x42, 0xCC, 0x8A, 0xFF});  // glyph 256: B, B + ring
  table.insert(table.end(), 255, 0xFF);
  // A PSF2 file with a table, one without, and a PSF1 file with none. Only the first can yield
  // result.unicode, which decides the expected entry for glyph 256.
  const Bytes kFiles[] = {Joined(Psf2({.flags = 1, .length = 512}), table), Psf2({.length = 512}),
                          Psf1(0x01, 16, 512 * 16)};
  const Bytes data = GlyphData(512);
  for (const Bytes& file : kFiles) {
    const FontLoadResult result = ParseFont(file, "512.psf");
    ASSERT_TRUE(result.font) << result.error;
    EXPECT_TRUE(*result.font == ExpectedFont());
    ASSERT_EQ(result.extra.glyphs.size(), 256u);
    ASSERT_EQ(result.extra.unicode.size(), 256u);
    // Extra glyph i must equal glyph 256 + i of GlyphData, at byte (256 + i) * 16.
    for (std::size_t i = 0; i < 256; ++i) {
      EXPECT_TRUE(std::equal(result.extra.glyphs[i].begin(), result.extra.glyphs[i].end(),
                             data.begin() + static_cast<std::ptrdiff_t>((256 + i) * 16)))
          << i;
    }
    const bool table = result.unicode.has_value();
    const UnicodeEntry expected = table ? UnicodeEntry{U"B", U"B\u030A"} : UnicodeEntry{};
    EXPECT_EQ(result.extra.unicode[0], expected);
    EXPECT_TRUE(result.extra.unicode[255].empty());
  }
}

// Every prefix of a font file is damaged; each must be refused without reading past its end
// (which the sanitizer build checks), and only the whole file accepted.
TEST(FontFileTest, RefusesEveryPrefixOfAGoodFile) {
  // The PSF2 file has 4 bytes of header padding. Both files are longer than 4096 bytes, so their
  // 4096-byte prefix, which starts with a PSF mark, must also be refused rather than read as raw.
  const Bytes kFiles[] = {Psf1(0x01, 16, 512 * 16), Psf2({.header_size = 36})};
  for (const Bytes& file : kFiles) {
    for (std::size_t size = 0; size < file.size(); ++size) {
      const FontLoadResult result = ParseFont(std::span(file.data(), size), "cut.psf");
      ASSERT_FALSE(result.font.has_value()) << "size " << size;
      ASSERT_FALSE(result.error.empty()) << "size " << size;
    }
    EXPECT_TRUE(ParseFont(file, "whole.psf").font.has_value());
  }
}

// RUNELOOM_SOURCE_DIR comes from the build. StandardFont must equal the parsed asset, and two
// calls must return the same object.
TEST(FontFileStandardTest, MatchesTheAssetFile) {
  std::ifstream in(std::string(RUNELOOM_SOURCE_DIR) + "/assets/standard-vga-8x16.psf",
                   std::ios::binary);
  const Bytes bytes{std::istreambuf_iterator<char>(in), {}};
  const FontLoadResult asset = ParseFont(bytes, "standard-vga-8x16.psf");
  ASSERT_TRUE(asset.font.has_value()) << asset.error;
  EXPECT_TRUE(StandardFont() == *asset.font);
  EXPECT_EQ(&StandardFont(), &StandardFont());
}

int LitPixels(std::span<const std::uint8_t, 16> glyph) {
  int lit = 0;
  for (std::uint8_t row : glyph) lit += std::popcount(row);
  return lit;
}

TEST(FontFileStandardTest, BlankAndLetterGlyphs) {
  const FontBitmap& font = StandardFont();
  // Codes 00h, 20h and FFh must be blank; 'A' must light more than 10 pixels and differ from 'B'.
  for (std::uint8_t code : {0x00, 0x20, 0xFF}) {
    EXPECT_EQ(LitPixels(font.Glyph(code)), 0) << int{code};
  }
  EXPECT_GT(LitPixels(font.Glyph('A')), 10);
  EXPECT_FALSE(std::ranges::equal(font.Glyph('A'), font.Glyph('B')));
}

// Glyphs made only of full-width rows and empty rows.
TEST(FontFileStandardTest, LineAndBlockGlyphs) {
  struct Case {
    std::uint8_t code;
    int full_rows;  // how many rows are FFh; the others are 00h
  };
  // Each code's rows must all be FFh or 00h, with this many FFh rows: DBh all 16, DCh 8.
  constexpr Case kCases[] = {{0xC4, 1}, {0xCD, 2}, {0xDB, 16}, {0xDC, 8}, {0xDF, 7}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "code " << std::hex << int{c.code});
    int full = 0;
    for (std::uint8_t row : StandardFont().Glyph(c.code)) {
      EXPECT_TRUE(row == 0x00 || row == 0xFF) << int{row};
      full += row == 0xFF ? 1 : 0;
    }
    EXPECT_EQ(full, c.full_rows);
  }
}

TEST(FontFileStandardTest, VerticalLinesRunTheWholeHeight) {
  for (std::uint8_t code : {0xB3, 0xBA}) {
    const auto glyph = StandardFont().Glyph(code);
    // The first row is lit and every row equals it, so the line runs unbroken from top to bottom.
    EXPECT_NE(glyph[0], 0) << int{code};
    EXPECT_TRUE(std::ranges::all_of(glyph, [&](std::uint8_t row) { return row == glyph[0]; }))
        << int{code};
  }
}

// Many console fonts draw double-line box pieces with single lines and the solid triangles as
// arrows; the standard font keeps them apart.
TEST(FontFileStandardTest, GlyphsThatMustNotLookAlike) {
  constexpr std::pair<std::uint8_t, std::uint8_t> kPairs[] = {
      {0xC9, 0xDA}, {0xBB, 0xBF}, {0xC8, 0xC0}, {0xBC, 0xD9}, {0xCE, 0xC5},
      {0xCD, 0xC4}, {0xBA, 0xB3}, {0x1E, 0x18}, {0x1F, 0x19}, {0x10, 0x1A},
  };
  for (const auto& [a, b] : kPairs) {
    EXPECT_FALSE(std::ranges::equal(StandardFont().Glyph(a), StandardFont().Glyph(b)))
        << std::hex << int{a} << " and " << int{b};
  }
}

TEST(FontFileStandardTest, BlackSquareIsSmallAndCentred) {
  const auto glyph = StandardFont().Glyph(0xFE);
  int first = -1;
  int last = -1;
  // first and last are the outermost lit rows, or -1 when none is lit; the assertion below stops
  // the test before glyph[first] is read with -1.
  for (int r = 0; r < 16; ++r) {
    if (glyph[r] == 0) continue;
    if (first < 0) first = r;
    last = r;
  }
  ASSERT_GE(first, 0);
  const std::uint8_t row = glyph[first];
  // Solid: every lit row is the same run of pixels, with no gap between the lit rows.
  for (int r = first; r <= last; ++r) EXPECT_EQ(glyph[r], row) << "row " << r;
  const int width = std::popcount(row);
  const int left = std::countl_zero(row);
  const int right = std::countr_zero(row);
  // The lit bits form one run only when lit plus leading and trailing blanks make 8: 3Ch gives 4 +
  // 2 + 2, but 5Ah gives 4 + 1 + 1 = 6.
  EXPECT_EQ(left + width + right, 8) << "one run of pixels";
  // At most 6 pixels wide and 8 rows high, with a blank column on each side and every lit row
  // within rows 3 to 12.
  EXPECT_LE(width, 6);
  EXPECT_LE(last - first + 1, 8);
  EXPECT_GE(left, 1);
  EXPECT_GE(right, 1);
  EXPECT_GE(first, 3);
  EXPECT_LE(last, 12);
}

}  // namespace
}  // namespace pc
