/*
 * Tests ApplyFontFile through real files written into a temporary directory for each process. One
 * test applies a font file and then a records file over it; the other checks files that must be
 * refused without touching the font. The fixture's font_ starts as the standard font and collects
 * every warning, so each test can compare both after Apply.
 */
#include "fontbuild/font_layers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fontbuild/font_writers.h"
#include "fontfile/font_read.h"

namespace fontbuild {
namespace {

namespace fs = std::filesystem;

class FontLayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's directories.
    dir_ = fs::temp_directory_path() / ("runeloom-layers-test-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string File(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return (dir_ / name).string();
  }

  LayerResult Apply(const std::string& path) {
    return ApplyFontFile(path, font_, [&](const std::string& m) { warnings_.push_back(m); });
  }

  fs::path dir_;
  BuiltFont font_ = StandardBuiltFont();
  std::vector<std::string> warnings_;
};

// One well-formed record line, "{QXR code, v, ... v}" with 16 values and ending in CRLF.
std::string Record(const char* code, const char* value) {
  std::string line = std::string("{QXR ") + code;
  for (int i = 0; i < 16; ++i) line += std::string(", ") + value;
  return line + "}\r\n";
}

// cp850.psf then brelv.out: the records land on the other font, which keeps its table.
TEST_F(FontLayersTest, RecordsApplyOverTheFontSoFar) {
  BuiltFont other = StandardBuiltFont();
  // Every row is set to 0x81, so every glyph differs from the standard font and code 66 shows
  // whether the records touched it.
  other.bitmap.rows.fill(0x81);
  other.unicode[65] = {U"\u0391"};
  const std::string psf = File("other.psf", *FontFileBytes(Format::kPsf, other, {}));
  const std::string records = File("brelv.out", Record("065", "24") + "{QXR 066, 1}\r\n");

  ASSERT_TRUE(Apply(psf).ok);
  EXPECT_TRUE(font_.bitmap == other.bitmap);
  const LayerResult layer = Apply(records);
  ASSERT_TRUE(layer.ok) << layer.error;
  EXPECT_TRUE(layer.records);
  EXPECT_EQ(layer.counts.records, 1u);
  EXPECT_EQ(font_.bitmap.Glyph(65)[0], 24);
  EXPECT_EQ(font_.bitmap.Glyph(66)[0], 0x81);
  EXPECT_TRUE(font_.unicode == other.unicode);
  EXPECT_EQ(warnings_, std::vector<std::string>{records + ":2: only 1 of 16 row values"});
}

TEST_F(FontLayersTest, RefusesWhatIsNeitherFontNorRecordsAndKeepsTheFont) {
  struct Case {
    const char* label;
    std::string path;
    std::string error;  // after the path
  };
  // Text and empty files have no tagged line, so they fall back to the font reader and carry the
  // records note. The missing path and the folder are not regular files and go straight to the
  // reader. The PSF1 file looks like a font, so the loader's own error stands alone: 4 header
  // bytes plus 256 x 16 rows make 4100.
  const Case kCases[] = {
      {"text", File("notes.txt", "no records here\n"),
       ": not a font runeloom reads (" + fontfile::FormatsRead() +
           ", or raw 4096 bytes; 16 bytes), and it holds no \"{QXR\" records"},
      {"empty", File("empty.out", ""),
       ": not a font runeloom reads (" + fontfile::FormatsRead() +
           ", or raw 4096 bytes; 0 bytes), and it holds no \"{QXR\" records"},
      {"missing", (dir_ / "missing.out").string(), ": No such file or directory"},
      {"folder", dir_.string(), ": Is a directory"},
      {"damaged PSF", File("cut.psf", std::string("\x36\x04\x00\x10", 4) + "abc"),
       ": PSF1 glyph data is cut short: 256 glyphs need 4100 bytes, the file has 7"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.label);
    const LayerResult layer = Apply(c.path);
    EXPECT_FALSE(layer.ok);
    EXPECT_EQ(layer.error, c.path + c.error);
    // Each refusal must leave the fixture's standard font as it was.
    EXPECT_TRUE(font_.bitmap == pc::StandardFont());
  }
  // A raw dump is still a font, even one that holds text.
  ASSERT_TRUE(Apply(File("raw.f16", std::string(4096, 'x'))).ok);
  EXPECT_EQ(font_.bitmap.Glyph(0)[0], 'x');
}

}  // namespace
}  // namespace fontbuild
