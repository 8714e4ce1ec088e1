// Each format read from small fonts made here (BDF written out, PCF and OpenType made from it by
// X11's own bdftopcf and fonttosfnt, gzip by zlib), and files read from disk.
#include "fontfile/font_read.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "fontfile/cp437_table.h"

namespace fontfile {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Tests build small fonts here and check ReadFont, LoadFont and LooksLikeFont against them: BDF
// text is written out, .hex lines, PSF1 and raw dumps are put together byte by byte, and zlib
// compresses them. FontReadTest gives each test its own empty temporary folder, where Write puts
// files and Tool runs bdftopcf, fonttosfnt and gzip to turn the BDF into PCF and OpenType; a test
// skips the checks that need a missing tool. ExpectPlaced is the shared check: the placed codes
// hold the test glyphs, every other code keeps the standard font's, and the missing count must
// match. Error checks compare only the start of each message.
Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Gzip(const Bytes& bytes) {
  // Window bits 15 + 16 make deflate write a gzip header and trailer, the form ReadGzip's inflate
  // expects.
  z_stream stream{};
  EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY),
            Z_OK);
  // deflateBound plus a margin lets one deflate call with Z_FINISH end the stream, so no output
  // loop is needed.
  Bytes out(deflateBound(&stream, bytes.size()) + 64);
  stream.next_in = const_cast<Bytef*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  // total_out is the compressed length; the rest of the bound-sized buffer is dropped.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// Every row differs and the byte arithmetic wraps, so glyphs are told apart: seed 1 gives rows 38,
// 49, 60, and so on, and even seed 0 starts at 1, never an all-zero row.
pc::Glyph Ramp(std::uint8_t seed) {
  pc::Glyph glyph{};
  for (std::size_t row = 0; row < glyph.size(); ++row) {
    glyph[row] = static_cast<std::uint8_t>(seed * 37 + row * 11 + 1);
  }
  return glyph;
}

pc::Glyph GlyphAt(const pc::FontBitmap& bitmap, std::size_t code) {
  pc::Glyph glyph{};
  // The bitmap holds 16 bytes for each code, so code 65 starts at byte 1040.
  std::copy_n(bitmap.rows.begin() + static_cast<std::ptrdiff_t>(code * 16), 16, glyph.begin());
  return glyph;
}

// A BDF font of full-cell glyphs at the given encodings, and 'A' (65) as a 3 x 2 bitmap drawn
// 2 pixels right of the origin and 5 above the baseline, to show placement in the cell.
std::string Bdf(const std::map<long, pc::Glyph>& glyphs, const std::string& registry,
                int height = 16, int ascent = 12) {
  // With the default height 16 and ascent 12, descent is 4, so FONTBOUNDINGBOX reads "8 16 0 -4".
  const int descent = height - ascent;
  // The registry is split at its '-': "ISO10646-1" gives CHARSET_REGISTRY "ISO10646" and
  // CHARSET_ENCODING "1". CHARS counts the given glyphs plus the extra 'A'.
  std::string text = "STARTFONT 2.1\nFONT -test-test-medium-r-normal--" + std::to_string(height) +
                     "-160-75-75-c-80-" + registry + "\nSIZE 16 72 72\nFONTBOUNDINGBOX 8 " +
                     std::to_string(height) + " 0 -" + std::to_string(descent) +
                     "\nSTARTPROPERTIES 5\nFONT_ASCENT " + std::to_string(ascent) +
                     "\nFONT_DESCENT " + std::to_string(descent) + "\nSPACING \"C\"\n" +
                     "CHARSET_REGISTRY \"" + registry.substr(0, registry.find('-')) +
                     "\"\nCHARSET_ENCODING \"" + registry.substr(registry.find('-') + 1) +
                     "\"\nENDPROPERTIES\nCHARS " + std::to_string(glyphs.size() + 1) + "\n";
  auto head = [&](long encoding, const std::string& bbx) {
    text += "STARTCHAR g" + std::to_string(encoding) + "\nENCODING " + std::to_string(encoding) +
            "\nSWIDTH 500 0\nDWIDTH 8 0\nBBX " + bbx + "\nBITMAP\n";
  };
  for (const auto& [encoding, glyph] : glyphs) {
    // A full cell, 8 wide and height tall, starting descent rows below the baseline, so its top
    // row is ascent rows above it.
    head(encoding, "8 " + std::to_string(height) + " 0 -" + std::to_string(descent));
    for (int row = 0; row < height; ++row) {
      char hex[4];
      // row % 16 only matters for heights over 16; at height 14 the first 14 rows are written.
      std::snprintf(hex, sizeof hex, "%02X", glyph[static_cast<std::size_t>(row % 16)]);
      text += std::string(hex) + "\n";
    }
    text += "ENDCHAR\n";
  }
  // BBX "3 2 2 5": 3 wide, 2 tall, 2 right of the origin, bottom row 5 above the baseline. Its top
  // row is 7 above the baseline, which is cell row 12 - 7 = 5.
  head(65, "3 2 2 5");
  return text + "E0\nA0\nENDCHAR\nENDFONT\n";
}

// 'A' as the BDF above draws it: 3 pixels at x 2..4 on the row 7 above the baseline (row 5 of
// the cell with ascent 12), then the outer two on row 6.
pc::Glyph SmallA() {
  pc::Glyph glyph{};
  // The 2-pixel x offset shifts each row right: 0xE0 becomes 0x38.
  glyph[5] = 0xE0 >> 2;
  glyph[6] = 0xA0 >> 2;
  return glyph;
}

// Unicode characters of codes 1, 128 and 196 in code page 437, and their glyphs.
const std::map<long, pc::Glyph> kUnicodeGlyphs = {
    {0x263A, Ramp(1)}, {0x00C7, Ramp(2)}, {0x2500, Ramp(3)}};
// The same glyphs keyed by code page 437 code, plus the small 'A' at 65, which both the Unicode
// and the IBM-CP437 fonts reach.
const std::map<std::size_t, pc::Glyph> kPlaced = {
    {1, Ramp(1)}, {128, Ramp(2)}, {196, Ramp(3)}, {65, SmallA()}};

// The font expected from kUnicodeGlyphs (or the same glyphs at codes 1, 128, 196): those four
// codes replaced, the rest the standard font's.
void ExpectPlaced(const ReadResult& result, std::size_t missing) {
  // ASSERT_TRUE returns from this helper only; the calling test goes on to its next check.
  ASSERT_TRUE(result.font) << result.error;
  for (std::size_t code = 0; code < 256; ++code) {
    const auto placed = kPlaced.find(code);
    const pc::Glyph expected =
        placed != kPlaced.end() ? placed->second : GlyphAt(pc::StandardFont(), code);
    EXPECT_EQ(GlyphAt(result.font->bitmap, code), expected) << "code " << code;
  }
  EXPECT_EQ(result.font->missing, missing);
  // Every format read here except PSF takes the code page 437 table.
  EXPECT_TRUE(result.font->unicode == Cp437Table());
  EXPECT_TRUE(result.font->extra.glyphs.empty());
}

class FontReadTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep concurrent runs and separate tests out of each other's
    // folders; remove_all clears anything left from an earlier run.
    dir_ =
        fs::temp_directory_path() / ("runeloom-fontfile-" + std::to_string(getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const Bytes& bytes) {
    const std::string path = (dir_ / name).string();
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // its path is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // Runs an X11 font tool in the test's folder; skips the test when it is not installed.
  bool Tool(const std::string& tool, const std::string& arguments) {
    // A tool that is absent returns false before anything runs. A tool that is present but fails
    // also returns false, and callers treat both as a reason to skip.
    if (std::system(("command -v " + tool + " >/dev/null").c_str()) != 0) return false;
    // The command runs from the test's folder, so the arguments use plain file names.
    return std::system(("cd " + dir_.string() + " && " + tool + " " + arguments).c_str()) == 0;
  }

  fs::path dir_;
};

// 251: code page 437's 255 characters (00h has none of its own) less the four there.
constexpr std::size_t kUnicodeMissing = 251;

TEST_F(FontReadTest, UnicodeBdfPcfOtbFillTheCodesThroughCodePage437) {
  const std::string bdf = Bdf(kUnicodeGlyphs, "ISO10646-1");
  SCOPED_TRACE(bdf);
  ExpectPlaced(ReadFont(BytesOf(bdf), "u.bdf"), kUnicodeMissing);
  ExpectPlaced(ReadFont(Gzip(BytesOf(bdf)), "u.bdf.gz"), kUnicodeMissing);
  Write("u.bdf", BytesOf(bdf));
  // The BDF and gzip checks above have already run, so a machine without the X11 tools still tests
  // them.
  if (!Tool("bdftopcf", "-o u.pcf u.bdf") ||
      !Tool("fonttosfnt", "-b -c -g 2 -m 2 -o u.otb u.bdf")) {
    GTEST_SKIP() << "skipped: needs xfonts-utils' bdftopcf and fonttosfnt";
  }
  ExpectPlaced(LoadFont((dir_ / "u.pcf").string()), kUnicodeMissing);
  // -k keeps u.pcf and adds u.pcf.gz beside it.
  ASSERT_TRUE(Tool("gzip", "-k u.pcf"));
  ExpectPlaced(LoadFont((dir_ / "u.pcf.gz").string()), kUnicodeMissing);
  ExpectPlaced(LoadFont((dir_ / "u.otb").string()), kUnicodeMissing);
}

TEST_F(FontReadTest, AnotherRegistryPlacesGlyphsByEncoding) {
  const std::map<long, pc::Glyph> byCode = {{1, Ramp(1)}, {128, Ramp(2)}, {196, Ramp(3)}};
  const std::string bdf = Bdf(byCode, "IBM-CP437");
  // This font is not indexed by Unicode, so every code without a glyph counts, code 0 included:
  // 256 codes less 1, 65, 128 and 196 leaves 252.
  ExpectPlaced(ReadFont(BytesOf(bdf), "cp437.bdf"), 256 - 4);
  Write("cp437.bdf", BytesOf(bdf));
  if (!Tool("bdftopcf", "-o cp437.pcf cp437.bdf")) GTEST_SKIP() << "skipped: needs bdftopcf";
  ExpectPlaced(LoadFont((dir_ / "cp437.pcf").string()), 256 - 4);
}

std::string HexLine(const char* code, const pc::Glyph& glyph) {
  std::string line = std::string(code) + ":";
  for (const std::uint8_t row : glyph) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", row);
    line += hex;
  }
  return line + "\n";
}

TEST_F(FontReadTest, HexTakesItsNarrowGlyphs) {
  // 64-digit glyphs are 16 x 16 and are skipped, even U+2665, which code page 437 has, so that
  // code still counts as missing.
  const std::string wide = "2665:" + std::string(64, 'F') + "\n4E00:" + std::string(64, '8') + "\n";
  // U+0000 and U+1F600 are narrow but not among code page 437's characters, so neither changes the
  // font.
  const std::string hex = HexLine("0000", Ramp(9)) + HexLine("263A", Ramp(1)) + wide +
                          HexLine("00C7", Ramp(2)) + HexLine("2500", Ramp(3)) +
                          HexLine("0041", SmallA()) + HexLine("1F600", Ramp(7));
  ExpectPlaced(ReadFont(BytesOf(hex), "u.hex"), kUnicodeMissing);
  ExpectPlaced(ReadFont(Gzip(BytesOf(hex)), "u.hex.gz"), kUnicodeMissing);
  std::string crlf;
  // Line ends of "\r\n" must read the same as "\n".
  for (const char c : hex) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  ExpectPlaced(ReadFont(BytesOf(crlf), "crlf.hex"), kUnicodeMissing);
}

struct BadCase {
  const char* label;
  Bytes bytes;
  std::string error;  // after "bad: "
};

TEST_F(FontReadTest, RefusesWhatItCannotUseSayingWhy) {
  // The start of the message for bytes that no format recognises; each case adds its own byte
  // count.
  const std::string other = "not a font runeloom reads (" + FormatsRead() + ", or raw 4096 bytes; ";
  Bytes damaged = Gzip(BytesOf(Bdf(kUnicodeGlyphs, "ISO10646-1")));
  // Flipping a byte in the middle of the deflate data makes inflate fail rather than end early.
  damaged[damaged.size() / 2] ^= 0x55;
  const Bytes gzipped = Gzip(BytesOf(Bdf(kUnicodeGlyphs, "ISO10646-1")));
  const BadCase kCases[] = {
      {"text", BytesOf("hello"), other + "5 bytes)"},
      {"8 x 14 BDF", BytesOf(Bdf(kUnicodeGlyphs, "ISO10646-1", 14, 11)),
       "BDF font of 8 x 14 glyphs; runeloom edits 8 x 16"},
      {"damaged BDF", BytesOf("STARTFONT 2.1\nnothing else\n"),
       "a damaged BDF, PCF or OpenType font (FreeType cannot read it)"},
      {"only wide .hex glyphs", BytesOf("4E00:" + std::string(64, '8') + "\n"),
       ".hex font of 16 x 16 glyphs; runeloom edits 8 x 16"},
      {".hex with a bad line", BytesOf(HexLine("0041", Ramp(1)) + "0042:12\n"),
       "2: not a .hex glyph line (CODE:BITS, 32 or 64 hexadecimal digits)"},
      {"gzip cut short", Bytes(gzipped.begin(), gzipped.begin() + 40),
       "the gzip-compressed data is cut short"},
      {"gzip damaged", damaged, "the gzip-compressed data is damaged"},
      {"gzip over 16 MiB", Gzip(Bytes(pc::kMaxFontFileSize + 1, 0)),
       "uncompressed it is larger than 16 MiB; a font file is at most 16 MiB"},
      {"gzip in gzip", Gzip(gzipped), other + std::to_string(gzipped.size()) + " bytes)"},
  };
  for (const BadCase& c : kCases) {
    SCOPED_TRACE(c.label);
    const ReadResult result = ReadFont(c.bytes, "bad");
    EXPECT_FALSE(result.font);
    // A .hex line error puts its line number straight after the name, with no space: "bad:2: ...".
    const std::string expected = c.error.starts_with("2:") ? "bad:" + c.error : "bad: " + c.error;
    EXPECT_EQ(result.error.substr(0, expected.size()), expected) << result.error;
  }
}

TEST_F(FontReadTest, PsfAndRawPlainOrCompressed) {
  // 256 codes of 16 rows make the 4096-byte raw dump.
  Bytes raw(4096);
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(i * 7 + 3);
  // Header bytes followed by the first 256 glyphs, which equal the raw dump, so each file in
  // kFiles yields the same 256 codes.
  Bytes psf1 = {0x36, 0x04, 0x01, 16};  // 512 glyphs, no table
  psf1.insert(psf1.end(), raw.begin(), raw.end());
  const pc::Glyph second = Ramp(0);  // all 256 glyphs past the first 256
  for (int glyph = 0; glyph < 256; ++glyph) psf1.insert(psf1.end(), second.begin(), second.end());
  const std::pair<Bytes, std::size_t> kFiles[] = {
      {raw, 0}, {Gzip(raw), 0}, {psf1, 256}, {Gzip(psf1), 256}};
  for (const auto& [bytes, extra] : kFiles) {
    const ReadResult result = ReadFont(bytes, "f");
    ASSERT_TRUE(result.font) << result.error;
    EXPECT_TRUE(std::equal(raw.begin(), raw.end(), result.font->bitmap.rows.begin()));
    EXPECT_EQ(result.font->missing, 0u);
    EXPECT_TRUE(result.font->unicode == Cp437Table());
    ASSERT_EQ(result.font->extra.glyphs.size(), extra);
    if (extra > 0) {
      EXPECT_EQ(result.font->extra.glyphs[0], Ramp(0));
    }
  }
}

TEST_F(FontReadTest, FileErrorsNameTheFile) {
  // The file is resized to one byte over the limit: 16777217 bytes.
  const std::string big = Write("big.psf", {});
  fs::resize_file(big, pc::kMaxFontFileSize + 1);
  struct Case {
    std::string path;
    std::string error;
  };
  const Case kCases[] = {
      {(dir_ / "missing.psf").string(), "No such file or directory"},
      {dir_.string(), "Is a directory"},
      {Write("short.bin", Bytes(123, 1)), "not a font runeloom reads ("},
      {big, "file is 16777217 bytes; a font file is at most 16 MiB"},
      {"/dev/null", "not a regular file"},
      {"/dev/zero", "not a regular file"},
  };
  for (const Case& c : kCases) {
    const ReadResult result = LoadFont(c.path);
    EXPECT_FALSE(result.font.has_value()) << c.path;
    EXPECT_EQ(result.error.substr(0, c.path.size() + 2 + c.error.size()), c.path + ": " + c.error);
  }
  // A raw dump of exactly 4096 bytes is accepted from disk.
  EXPECT_TRUE(LoadFont(Write("good.f16", Bytes(4096, 0x18))).font);
}

TEST(FontReadMarksTest, RecognisesEachFormatByItsStart) {
  struct Case {
    std::string start;
    bool font;
  };
  const Case kCases[] = {
      {"\x36\x04", true},
      {"\x72\xB5\x4A\x86", true},
      {"\x1F\x8B", true},
      {"STARTFONT 2.1\n", true},
      {"\x01"
       "fcp",
       true},
      {std::string("\0\1\0\0", 4), true},
      {"OTTO", true},
      {"0041:" + std::string(32, '0') + "\n", true},
      {"{QXR 065, 1", false},
      {"notes\n", false},
      {"0041:0000\n", false},
      {"", false},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(LooksLikeFont(BytesOf(c.start)), c.font) << testing::PrintToString(c.start);
  }
}

}  // namespace
}  // namespace fontfile
