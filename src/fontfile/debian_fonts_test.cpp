// The fonts Debian ships, read here and compared with an independent reading of each: the
// console fonts' PSF glyphs from the gunzipped file, Terminus's PCF and OpenType bitmap font
// against pcf2bdf's BDF of the PCF, and Unifont's .hex from its text. Each test is skipped
// (and fails under RUNELOOM_REQUIRE_ALL) when scripts/ensure-packages.sh has not installed it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "fontfile/cp437_table.h"
#include "fontfile/font_read.h"

namespace fontfile {
namespace {

namespace fs = std::filesystem;

constexpr const char* kConsoleFonts = "/usr/share/consolefonts";  // console-setup-linux
constexpr const char* kTerminusPcf =
    "/usr/share/fonts/X11/misc/ter-u16n_unicode.pcf.gz";  // xfonts-terminus
constexpr const char* kTerminusOtb =
    "/usr/share/fonts/opentype/terminus/terminus-normal.otb";       // fonts-terminus-otb
constexpr const char* kUnifont = "/usr/share/unifont/unifont.hex";  // unifont

// Runs command through the shell and returns everything it writes to standard output. A failed
// popen gives an empty string, and the exit status is not checked.
std::string Command(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[65536];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
      out.append(buffer, got);
    }
    pclose(pipe);
  }
  return out;
}

pc::Glyph GlyphAt(const pc::FontBitmap& bitmap, std::size_t code) {
  pc::Glyph glyph{};
  // Code n's 16 rows start at row n * 16 of the bitmap.
  std::copy_n(bitmap.rows.begin() + static_cast<std::ptrdiff_t>(code * 16), 16, glyph.begin());
  return glyph;
}

// The glyphs the font has for code page 437's characters, by code; what it lacks is left out.
using ByCode = std::map<std::size_t, pc::Glyph>;

ByCode ThroughCp437(const std::map<char32_t, pc::Glyph>& byCharacter) {
  ByCode codes;
  for (std::size_t code = 0; code < 256; ++code) {
    // Codes with no character in the table are skipped. A code is kept only when the font has a
    // glyph for its first character, the same choice FillThroughCp437 makes.
    if (Cp437Table()[code].empty()) continue;
    const auto found = byCharacter.find(Cp437Table()[code].front().front());
    if (found != byCharacter.end()) codes[code] = found->second;
  }
  return codes;
}

void ExpectFont(const std::string& path, const ByCode& expected) {
  const ReadResult result = LoadFont(path);
  ASSERT_TRUE(result.font) << result.error;
  // Requiring more than 200 matched codes stops the test passing trivially when the independent
  // reading finds almost nothing.
  ASSERT_GT(expected.size(), 200u);
  for (const auto& [code, glyph] : expected) {
    EXPECT_EQ(GlyphAt(result.font->bitmap, code), glyph) << path << " code " << code;
  }
  // The expected missing count is 255 minus the matched codes; a matched code 0 would not be one
  // of those 255, so it is added back.
  EXPECT_EQ(result.font->missing, 255 - expected.size() + (expected.contains(0) ? 1 : 0)) << path;
}

// pcf2bdf's BDF of Terminus, each glyph drawn into the cell by its BBX: character -> glyph.
std::map<char32_t, pc::Glyph> BdfGlyphs(const std::string& bdf) {
  std::map<char32_t, pc::Glyph> glyphs;
  std::istringstream in(bdf);
  std::string word;
  int ascent = 0;
  long encoding = -1;
  int w = 0, h = 0, x = 0, y = 0;
  while (in >> word) {
    if (word == "FONT_ASCENT") in >> ascent;
    if (word == "ENCODING") in >> encoding;
    if (word == "BBX") in >> w >> h >> x >> y;
    // Words before BITMAP set the glyph's encoding and box; only a BITMAP line produces a glyph,
    // using the most recent values.
    if (word != "BITMAP") continue;
    pc::Glyph glyph{};
    for (int row = 0; row < h; ++row) {
      std::string hex;
      in >> hex;
      // Only the first byte of each hex row is read, which is enough for glyphs at most 8 pixels
      // wide, and it is shifted right by the box's x offset.
      const unsigned long bits = std::stoul(hex.substr(0, 2), nullptr, 16);
      // BBX's y is the bottom row's offset from the baseline, so the box's top row sits ascent -
      // (y + h) rows below the cell top: ascent 12, h 16, y -4 gives row 0. Rows outside the
      // 16-row cell are dropped.
      const int cellRow = ascent - (y + h) + row;
      if (cellRow >= 0 && cellRow < 16) {
        glyph[static_cast<std::size_t>(cellRow)] = static_cast<std::uint8_t>(bits >> x);
      }
    }
    // A negative encoding marks a glyph with no character, and such a glyph is not kept.
    if (encoding >= 0) glyphs[static_cast<char32_t>(encoding)] = glyph;
  }
  return glyphs;
}

bool Have(const char* path, const char* tool = nullptr) {
  // True when path exists and, if a tool is named, the shell's command -v finds it.
  return fs::exists(path) &&
         (tool == nullptr ||
          std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) == 0);
}

// Compares each console font's glyphs byte for byte with the decompressed file, and checks that
// fonts other than 8 x 16 are refused with the exact error text.
TEST(DebianFontsTest, ConsoleFontsAsTheGunzippedFileHoldsThem) {
  if (!Have(kConsoleFonts, "zcat")) GTEST_SKIP() << "skipped: needs console-setup-linux";
  std::size_t read = 0, refused = 0;
  for (const auto& entry : fs::directory_iterator(kConsoleFonts)) {
    const std::string path = entry.path().string();
    if (!path.ends_with(".psf.gz")) continue;
    const std::string psf = Command("zcat " + path);
    // The first byte tells PSF2 from PSF1; le32 reads PSF2's little-endian 32-bit header fields.
    const bool psf2 = psf.size() > 32 && static_cast<unsigned char>(psf[0]) == 0x72;
    const auto le32 = [&](std::size_t at) {
      std::uint32_t value = 0;
      for (std::size_t i = 4; i-- > 0;)
        value = value << 8 | static_cast<unsigned char>(psf[at + i]);
      return value;
    };
    // PSF2 keeps the header size at 8, the glyph count at 16, the height at 24 and the width at
    // 28. PSF1 has its height at byte 3, a 4-byte header and an 8-pixel width, with 512 glyphs
    // when bit 0 of byte 2 is set.
    const std::uint32_t height = psf2 ? le32(24) : static_cast<unsigned char>(psf[3]);
    const std::uint32_t width = psf2 ? le32(28) : 8;
    const std::size_t header = psf2 ? le32(8) : 4;
    const std::size_t glyphs = psf2 ? le32(16) : (psf[2] & 1) ? 512 : 256;
    const ReadResult result = LoadFont(path);
    if (width != 8 || height != 16) {
      EXPECT_EQ(result.error, path + ": " + (psf2 ? "PSF2" : "PSF1") + " font of " +
                                  std::to_string(width) + " x " + std::to_string(height) +
                                  " glyphs; runeloom edits 8 x 16");
      ++refused;
      continue;
    }
    ASSERT_TRUE(result.font) << result.error;
    // The first 256 glyphs of 16 bytes each, 4096 bytes in all, must equal the loaded bitmap
    // exactly.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(result.font->bitmap.rows.data()), 4096),
              psf.substr(header, 4096))
        << path;
    // Glyphs past 256 land in extra; comparing the last of them shows that none were shifted or
    // dropped.
    ASSERT_EQ(result.font->extra.glyphs.size(), glyphs - 256) << path;
    if (glyphs > 256) {
      EXPECT_EQ(
          std::string(reinterpret_cast<const char*>(result.font->extra.glyphs.back().data()), 16),
          psf.substr(header + (glyphs - 1) * 16, 16))
          << path;
    }
    ++read;
  }
  // Lower bounds on both counts catch a reader that refuses everything or accepts everything.
  EXPECT_GT(read, 20u);
  EXPECT_GT(refused, 100u);
  // Expects exactly 256 extra glyphs from this one named font, tying the extra-glyph path to a
  // known file.
  const ReadResult uni2 = LoadFont(std::string(kConsoleFonts) + "/Uni2-VGA16.psf.gz");
  ASSERT_TRUE(uni2.font) << uni2.error;
  EXPECT_EQ(uni2.font->extra.glyphs.size(), 256u);
}

TEST(DebianFontsTest, TerminusPcfAndOpenTypeAsPcf2bdfReadsThePcf) {
  if (!Have(kTerminusPcf, "pcf2bdf") || !Have(kTerminusOtb)) {
    GTEST_SKIP() << "skipped: needs xfonts-terminus, fonts-terminus-otb and pcf2bdf";
  }
  // The PCF and the OpenType bitmap font must both match the one BDF reading, which also checks
  // the two formats against each other.
  const ByCode expected =
      ThroughCp437(BdfGlyphs(Command(std::string("zcat ") + kTerminusPcf + " | pcf2bdf")));
  ExpectFont(kTerminusPcf, expected);
  ExpectFont(kTerminusOtb, expected);
}

TEST(DebianFontsTest, UnifontAsItsTextSays) {
  if (!Have(kUnifont)) GTEST_SKIP() << "skipped: needs unifont";
  std::ifstream in(kUnifont);
  std::map<char32_t, pc::Glyph> narrow;
  for (std::string line; std::getline(in, line);) {
    const std::size_t colon = line.find(':');
    // Only lines with exactly 32 hex digits after the colon, 16 rows of 8 pixels, are narrow
    // glyphs; wider ones are skipped.
    if (colon == std::string::npos || line.size() - colon - 1 != 32) continue;
    pc::Glyph glyph{};
    for (std::size_t row = 0; row < 16; ++row) {
      glyph[row] =
          static_cast<std::uint8_t>(std::stoul(line.substr(colon + 1 + 2 * row, 2), nullptr, 16));
    }
    // The text before the colon is the character, in hex.
    narrow[static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16))] = glyph;
  }
  ExpectFont(kUnifont, ThroughCp437(narrow));
}

}  // namespace
}  // namespace fontfile
