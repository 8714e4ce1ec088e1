// The OpenType bitmap and TrueType fonts runeloom-font writes, read back by what uses them:
// fontconfig (fc-query), Pango (pango-view through a private fontconfig, drawing each glyph
// pixel for pixel), fontTools (ttx), the OpenType Sanitizer browsers run (ots-sanitize) and
// FreeType (ftdump). Each tool missing skips its test.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fontbuild/font_layers.h"
#include "fontbuild/font_test_support.h"
#include "fontbuild/font_writers.h"
#include "pc/font_file.h"

namespace fontbuild {
namespace {

using namespace fontbuild::testing;

constexpr Rows kRamp = {1, 2, 4, 8, 16, 32, 64, 128, 255, 0, 129, 66, 36, 24, 90, 165};
constexpr Rows kChecker = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55,
                           0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
constexpr Rows kFull = {255, 255, 255, 255, 255, 255, 255, 255,
                        255, 255, 255, 255, 255, 255, 255, 255};

// The sample drawn, and the codes whose glyphs show it: A ☺ ╔ é B (B as the standard font has
// it, the others changed by records).
constexpr char kSample[] = "A\u263A\u2554\u00E9B";
constexpr std::uint8_t kSampleCodes[] = {65, 1, 0xC9, 0x82, 66};
constexpr char kFamily[] = "Runeloom Test";
constexpr char kCopyright[] = "Copyright \u00A9 2026 A. Glyphmaker";

class SfntConsumersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("runeloom-sfnt-test-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "fonts");
    WriteAll(dir_ / "brelv.out",
             Record(65, kRamp) + Record(1, kChecker) + Record(0xC9, kFull) + Record(0x82, kRamp));
    font_ = pc::StandardFont();
    for (const auto& [code, rows] :
         {std::pair{65, kRamp}, {1, kChecker}, {0xC9, kFull}, {0x82, kRamp}})
      std::copy(rows.begin(), rows.end(), font_.rows.begin() + code * 16);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Builds fonts/NAME from brelv.out with more options; its path.
  fs::path Build(const std::string& name, const std::string& more = "") {
    const fs::path out = dir_ / "fonts" / name;
    EXPECT_EQ(Shell(RUNELOOM_FONT_BINARY " -q " + more + " -o " + Quote(out.string()) + " " +
                    Quote((dir_ / "brelv.out").string())),
              0);
    return out;
  }
  fs::path BuildNamed(const std::string& name) {
    return Build(name,
                 std::string("--name ") + Quote(kFamily) + " --copyright " + Quote(kCopyright));
  }

  // A command's standard output.
  std::string Output(const std::string& command) {
    const fs::path out = dir_ / "output.txt";
    EXPECT_EQ(Shell(command + " >" + Quote(out.string()) + " 2>&1"), 0) << ReadAll(out);
    return ReadAll(out);
  }

  // A fontconfig that knows only the test's fonts folder, as a user's private one would.
  std::string PrivateFontconfig() {
    const fs::path conf = dir_ / "fonts.conf";
    WriteAll(conf,
             "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
             "<fontconfig>\n  <dir>" +
                 (dir_ / "fonts").string() + "</dir>\n  <cachedir>" + (dir_ / "cache").string() +
                 "</cachedir>\n</fontconfig>\n");
    return "FONTCONFIG_FILE=" + Quote(conf.string()) + " ";
  }

  fs::path dir_;
  pc::FontBitmap font_;
};

TEST_F(SfntConsumersTest, FontconfigSeesTheFamilyMonospacedAndTheStrike) {
  if (!HaveTool("fc-query"))
    GTEST_SKIP() << "skipped: fc-query (Debian package fontconfig) is missing";
  const std::string format = " -f '%{family}|%{style}|%{spacing}|%{pixelsize}|%{scalable}\\n' ";
  // Spacing 100 is fontconfig's "mono".
  EXPECT_EQ(Output("fc-query" + format + BuildNamed("mine.otb").string()),
            std::string(kFamily) + "|Regular|100|16|False\n");
  EXPECT_EQ(Output("fc-query" + format + BuildNamed("mine.ttf").string()),
            std::string(kFamily) + "|Regular|100||True\n");
  EXPECT_EQ(Output("fc-query -f '%{family}\\n' " + Build("plain.otb").string()), "Runeloom\n");
}

// Pango draws the sample with the font: every pixel as the glyphs have it, at 16 pixels for
// the bitmap font and at 16, 32 and 48 for the outlines, which land on whole pixels there.
TEST_F(SfntConsumersTest, PangoDrawsTheSamplePixelForPixel) {
  if (!HaveTool("pango-view")) GTEST_SKIP() << "skipped: pango-view (pango1.0-tools) is missing";
  struct Case {
    const char* font;
    int pixels;
  };
  const Case kCases[] = {{"mine.otb", 16}, {"mine.ttf", 16}, {"mine.ttf", 32}, {"mine.ttf", 48}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.font) + " at " + std::to_string(c.pixels) + " px");
    fs::remove_all(dir_ / "fonts");
    fs::create_directories(dir_ / "fonts");
    BuildNamed(c.font);
    const fs::path png = dir_ / "sample.png";
    ASSERT_EQ(Shell(PrivateFontconfig() + "pango-view --no-display --dpi=96 --margin=0 " +
                    "--background=white --foreground=black --font=" +
                    Quote(std::string(kFamily) + " " + std::to_string(c.pixels) + "px") +
                    " --text=" + Quote(kSample) + " -o " + Quote(png.string()) + " 2>/dev/null"),
              0);
    const GreyImage image = ReadGreyPng(png);
    const int scale = c.pixels / 16;
    ASSERT_EQ(image.width, static_cast<unsigned>(8 * scale * std::size(kSampleCodes)));
    ASSERT_EQ(image.height, static_cast<unsigned>(16 * scale));
    int wrong = 0, grey = 0;
    for (unsigned y = 0; y < image.height; ++y) {
      for (unsigned x = 0; x < image.width; ++x) {
        const std::uint8_t code = kSampleCodes[x / (8 * scale)];
        const unsigned row = font_.Glyph(code)[y / scale];
        const bool lit = (row >> (7 - x / scale % 8) & 1) != 0;
        const std::uint8_t level = image.At(x, y);
        wrong += (level < 128) != lit;
        grey += level > 0x20 && level < 0xE0;  // neither ink nor paper: a blurred edge
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(grey, 0);
  }
}

// The README's recipe for GTK terminals, with the system's own fontconfig (Debian's rejects
// bitmap fonts unless accepted by name): the font in ~/.local/share/fonts, accepted in
// ~/.config/fontconfig/conf.d, is what fontconfig matches for its family at 16 pixels.
TEST_F(SfntConsumersTest, TheUsersFontFolderRecipeFindsTheBitmapFont) {
  if (!HaveTool("fc-match") || !HaveTool("pango-view"))
    GTEST_SKIP() << "skipped: fc-match (fontconfig) or pango-view (pango1.0-tools) is missing";
  const fs::path home = dir_ / "home";
  fs::create_directories(home / ".local/share/fonts");
  fs::create_directories(home / ".config/fontconfig/conf.d");
  fs::copy_file(BuildNamed("mine.otb"), home / ".local/share/fonts/mine.otb");
  WriteAll(
      home / ".config/fontconfig/conf.d/71-accept-runeloom-test.conf",
      "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
      "<fontconfig>\n  <selectfont><acceptfont><pattern>\n    <patelt name=\"family\"><string>" +
          std::string(kFamily) +
          "</string></patelt>\n  </pattern></acceptfont></selectfont>\n</fontconfig>\n");
  const std::string user =
      "env -u FONTCONFIG_FILE -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME=" + Quote(home.string()) +
      " XDG_CACHE_HOME=" + Quote((home / ".cache").string()) + " ";
  EXPECT_EQ(Output(user + "fc-match -f '%{family}|%{file}\\n' " +
                   Quote(std::string(kFamily) + ":pixelsize=16")),
            std::string(kFamily) + "|" + (home / ".local/share/fonts/mine.otb").string() + "\n");
}

TEST_F(SfntConsumersTest, FontToolsListsTheTablesAndTheNamesHoldWhatWasGiven) {
  if (!HaveTool("ttx")) GTEST_SKIP() << "skipped: ttx (Debian package fonttools) is missing";
  const auto tags = [&](const fs::path& font) {
    std::string listed;
    std::istringstream lines(Output("ttx -l " + Quote(font.string())));
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("    ") && line[4] != '-' && line.substr(4, 3) != "tag")
        listed += line.substr(4, 4) + " ";
    }
    return listed;
  };
  EXPECT_EQ(tags(BuildNamed("mine.otb")), "EBDT EBLC OS/2 cmap head hhea hmtx maxp name post ");
  EXPECT_EQ(tags(BuildNamed("mine.ttf")), "OS/2 cmap glyf head hhea hmtx loca maxp name post ");
  // fontTools reads every table of both, checking each table's checksum and the whole file's
  // (checkChecksums=2 raises on a mismatch), and ttx prints no warning.
  for (const char* font : {"fonts/mine.otb", "fonts/mine.ttf"}) {
    SCOPED_TRACE(font);
    EXPECT_EQ(Output("/usr/bin/python3 -c 'import sys; from fontTools.ttLib import TTFont\n"
                     "f = TTFont(sys.argv[1], checkChecksums=2)\n"
                     "for tag in f.keys(): f[tag]\n"
                     "print(f[\"maxp\"].numGlyphs)' " +
                     Quote((dir_ / font).string())),
              "257\n");
    EXPECT_EQ(Output("ttx -q -o /dev/null " + Quote((dir_ / font).string())), "");
  }
  const std::string names =
      Output("ttx -q -t name -o - " + Quote((dir_ / "fonts/mine.ttf").string()));
  EXPECT_NE(names.find(kCopyright), std::string::npos) << names;
  EXPECT_NE(names.find(std::string(kFamily) + "\n"), std::string::npos) << names;
  // Without --copyright the font claims none.
  const std::string plain = Output("ttx -q -t name -o - " + Quote(Build("plain.ttf").string()));
  EXPECT_EQ(plain.find("nameID=\"0\""), std::string::npos) << plain;
  EXPECT_NE(plain.find("Runeloom"), std::string::npos) << plain;
}

TEST_F(SfntConsumersTest, TheSanitizerPassesTheOutlinesWithCharactersBeyondTheFirstPlane) {
  if (!HaveTool("ots-sanitize") || !HaveTool("ttx"))
    GTEST_SKIP() << "skipped: ots-sanitize (opentype-sanitizer) or ttx (fonttools) is missing";
  // A base font whose table gives code 66 a character past U+FFFF and code 67 two characters.
  BuiltFont base = StandardBuiltFont();
  base.unicode[66] = {U"\U0001F600"};
  base.unicode[67] = {U"C", U"\u0421"};
  WriteAll(dir_ / "base.psf", *FontFileBytes(Format::kPsf, base, {}));
  for (const std::string& more : {std::string(), "--base " + Quote((dir_ / "base.psf").string())}) {
    SCOPED_TRACE(more);
    const fs::path ttf = Build("mine.ttf", more);
    EXPECT_EQ(Shell("ots-sanitize " + Quote(ttf.string()) + " " +
                    Quote((dir_ / "clean.ttf").string()) + " >/dev/null"),
              0);
  }
  // fontTools' reading of the character map: each character and its glyph's number, glyph
  // n + 1 being code n's.
  const std::string cmap = Output(
      "/usr/bin/python3 -c 'import sys; from fontTools.ttLib import TTFont\n"
      "f = TTFont(sys.argv[1])\n"
      "for c, name in sorted(f.getBestCmap().items()): print(\"%X %d\" % (c, "
      "f.getGlyphID(name)))' " +
      Quote((dir_ / "fonts/mine.ttf").string()));
  for (const char* mapping :
       {"\n1F600 67\n", "\n43 68\n", "\n421 68\n", "\n263A 2\n", "\n41 66\n"}) {
    EXPECT_NE(cmap.find(mapping), std::string::npos) << mapping;
  }
  EXPECT_EQ(cmap.find("\n42 "), std::string::npos);  // B went to U+1F600 in the base's table
}

TEST_F(SfntConsumersTest, FreeTypeReadsBothFixedWidth) {
  if (!HaveTool("ftdump")) GTEST_SKIP() << "skipped: ftdump (freetype2-demos) is missing";
  const std::string otb = Output("ftdump " + Quote(BuildNamed("mine.otb").string()));
  const std::string ttf = Output("ftdump " + Quote(BuildNamed("mine.ttf").string()));
  for (const std::string& dump : {otb, ttf}) {
    EXPECT_NE(dump.find("family:              Runeloom Test"), std::string::npos) << dump;
    EXPECT_NE(dump.find("fixed width:         yes"), std::string::npos) << dump;
    EXPECT_NE(dump.find("glyph count:         257"), std::string::npos) << dump;
  }
  EXPECT_NE(otb.find("height 16, width 8"), std::string::npos) << otb;
  EXPECT_NE(ttf.find("EM size:             1024"), std::string::npos) << ttf;
}

}  // namespace
}  // namespace fontbuild
