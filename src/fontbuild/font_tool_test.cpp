// runeloom-font end to end on files: each format built from a table of records files and read
// back by what consumes it — the project's own loader, kbd's psfxtable, bdftopcf, the C and C++
// compilers, libpng — and the program's command line, exit codes and messages.
#include "fontbuild/font_tool.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fontbuild/font_layers.h"
#include "fontbuild/font_writers.h"

namespace fontbuild {
namespace {

namespace fs = std::filesystem;
using Rows = std::array<std::uint8_t, 16>;

// Builds one record line as the editor writes it, with the code padded to three digits and the
// values appended as given; for example, Record(65, ", 1") gives "{QXR 065, 1}\n". Callers pass a
// different end to add a trailing comment and CR LF.
std::string Record(int code, const std::string& values, const std::string& end = "\n") {
  char text[8];
  std::snprintf(text, sizeof text, "%03d", code);
  return "{QXR " + std::string(text) + values + "}" + end;
}

std::string Values(const Rows& rows) {
  std::string text;
  for (const std::uint8_t row : rows) text += ", " + std::to_string(row);
  return text;
}

// The rows are all different and include 0, 255 and single bits, so a wrong bit order or row order
// changes the glyph that is read back.
constexpr Rows kRamp = {1, 2, 4, 8, 16, 32, 64, 128, 255, 0, 129, 66, 36, 24, 90, 165};
constexpr Rows kFull = {255, 255, 255, 255, 255, 255, 255, 255,
                        255, 255, 255, 255, 255, 255, 255, 255};
// The last row is 0x01 rather than 0x0F, so the glyph is not a plain repetition.
constexpr Rows kBars = {0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F,
                        0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x1};

// text is the whole file's contents. glyphs are the codes the file must change and their final
// rows. problems is how many diagnostics naming the file Build expects on standard error.
struct RecordsFile {
  const char* label;
  std::string text;
  std::map<int, Rows> glyphs;  // what changes from the standard font
  std::size_t problems;
};

// The files every format is built from.
std::vector<RecordsFile> RecordsFiles() {
  // The second file expects five problems: code 300, only two values, a value of 256, the
  // two-digit code "69", and seventeen values. The note and the blank line are not counted. Of the
  // duplicates for 66, the later one wins. The record after the ^Z byte is neither applied nor
  // reported.
  return {
      {"the editor's own, CR LF with comments",
       Record(65, Values(kRamp), "{*Char #65}\r\n") +
           Record(201, Values(kBars), "{*Char #201}\r\n"),
       {{65, kRamp}, {201, kBars}},
       0},
      {"LF, notes, duplicates, 000 and 255, malformed lines, ^Z",
       "my glyphs\n\n" + Record(0, Values(kFull)) + Record(255, Values(kRamp)) +
           Record(66, Values(kFull)) + Record(66, Values(kBars)) + "{QXR 300" + Values(kRamp) +
           "}\n" + Record(67, ", 1, 2") + Record(68, ", 256" + Values(kRamp).substr(3)) +
           "{QXR 69, 1}\n" + Record(70, Values(kRamp) + ", 1") + "\x1a" + Record(71, Values(kFull)),
       {{0, kFull}, {255, kRamp}, {66, kBars}},
       5},
  };
}

// Starts from the standard font and overwrites the 16 rows at code * 16; for example, code 65
// replaces rows 1040 to 1055.
pc::FontBitmap Expected(const RecordsFile& file) {
  pc::FontBitmap font = pc::StandardFont();
  for (const auto& [code, rows] : file.glyphs) {
    std::copy(rows.begin(), rows.end(), font.rows.begin() + code * 16);
  }
  return font;
}

// Reads in binary so that CR LF and ^Z bytes come back unchanged. A missing file reads as an empty
// string.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Uses the shell's command -v; tests skip themselves when it fails rather than fail.
bool HaveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command; the exit code, or -1 when it did not exit.
int Shell(const std::string& command) {
  // std::system returns a wait status. A run killed by a signal has no exit code and gives -1.
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class FontToolTest : public ::testing::Test {
 protected:
  // The directory name carries the process id and the test's name so that concurrent runs do not
  // share files. remove_all first clears anything an earlier crashed run left.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("runeloom-font-test-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the tool in this process, as main does.
  int Run(std::vector<std::string> arguments) {
    // The views point into arguments, which stays alive for the whole call.
    std::vector<std::string_view> views(arguments.begin(), arguments.end());
    std::ostringstream out, err;
    // Runs in this process with the test's own standard input, capturing both streams for the test
    // to inspect.
    const int code = RunFontTool(views, stdin, out, err);
    out_ = out.str();
    err_ = err.str();
    return code;
  }

  // Builds output from the records file in every case, checking the run.
  void Build(const RecordsFile& file, const std::string& output,
             std::vector<std::string> more = {}) {
    WriteAll(dir_ / "brelv.out", file.text);
    // The extra options go before -o and the records path, so option order is the same in every
    // build.
    more.insert(more.end(), {"-o", (dir_ / output).string(), (dir_ / "brelv.out").string()});
    ASSERT_EQ(Run(more), kExitOk) << err_;
    // Counts occurrences of "brelv.out:", one per diagnosed line. The summary names the file as
    // "from brelv.out," without a colon, so it is not counted.
    std::size_t reported = 0;
    for (std::size_t at = err_.find("brelv.out:"); at != err_.npos;
         at = err_.find("brelv.out:", at + 1)) {
      ++reported;
    }
    EXPECT_EQ(reported, file.problems) << err_;
  }

  fs::path dir_;
  std::string out_, err_;
};

TEST_F(FontToolTest, PsfPsf1AndRawReadBackThroughTheLoader) {
  struct Output {
    const char* name;
    std::vector<std::string> options;
    bool hasTable;
  };
  // Each format is picked from the extension, except PSF1, which needs --format. hasTable is true
  // only for the PSF outputs, which carry a Unicode table; the other three are bare glyph bytes.
  const Output kOutputs[] = {
      {"mine.psf", {}, true},  {"mine.psfu", {}, true}, {"mine.psf1", {"--format", "psf1"}, true},
      {"mine.f16", {}, false}, {"mine.raw", {}, false}, {"mine.bin", {}, false},
  };
  for (const RecordsFile& file : RecordsFiles()) {
    for (const Output& output : kOutputs) {
      SCOPED_TRACE(std::string(file.label) + " -> " + output.name);
      Build(file, output.name, output.options);
      const std::string bytes = ReadAll(dir_ / output.name);
      const pc::FontLoadResult loaded = pc::ParseFont(
          std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "out");
      ASSERT_TRUE(loaded.font) << loaded.error;
      EXPECT_TRUE(*loaded.font == Expected(file));
      EXPECT_EQ(loaded.unicode.has_value(), output.hasTable);
      if (loaded.unicode) {
        // With no base font, the table written is the CP437 one.
        EXPECT_TRUE(*loaded.unicode == Cp437Table());
      }
    }
  }
}

TEST_F(FontToolTest, ABaseFontKeepsItsUnicodeTable) {
  // A PSF2 whose table maps code 128 to two characters and a sequence.
  BuiltFont base = StandardBuiltFont();
  // Code 128 gets two characters plus A followed by a combining macron as a sequence. Code 65 gets
  // a character above U+FFFF, which PSF2's UTF-8 can hold.
  base.unicode[128] = {U"\u0100", U"\u0101", U"A\u0304"};
  base.unicode[65] = {U"\U0001F600"};
  WriteAll(dir_ / "base.psf", *FontFileBytes(Format::kPsf, base, {}));
  const RecordsFile file = RecordsFiles()[0];
  Build(file, "out.psf", {"--base", (dir_ / "base.psf").string()});
  const std::string bytes = ReadAll(dir_ / "out.psf");
  const pc::FontLoadResult loaded = pc::ParseFont(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "out");
  ASSERT_TRUE(loaded.font && loaded.unicode);
  EXPECT_TRUE(*loaded.font == Expected(file));
  // The records replace only glyphs; the base's table passes through unchanged, including its
  // sequence and its large character.
  EXPECT_TRUE(*loaded.unicode == base.unicode);
}

// psfxtable prints the table as "0x080\tU+00c7" lines.
TEST_F(FontToolTest, PsfTableReadsBackThroughPsfxtable) {
  if (!HaveTool("psfxtable")) GTEST_SKIP() << "psfxtable (Debian package kbd) is not installed";
  for (const RecordsFile& file : RecordsFiles()) {
    SCOPED_TRACE(file.label);
    Build(file, "mine.psf");
    const fs::path table = dir_ / "table.txt";
    ASSERT_EQ(Shell("psfxtable -i " + (dir_ / "mine.psf").string() + " -ot " + table.string()), 0);
    std::string expected;
    // Expected text is one line per code: "0x%03x", a tab, then the first character of each of the
    // code's table entries as U+%04x, all run together.
    for (int code = 0; code < 256; ++code) {
      char line[64];
      std::snprintf(line, sizeof line, "0x%03x\t", code);
      std::string entry = line;
      for (const std::u32string& text : Cp437Table()[static_cast<std::size_t>(code)]) {
        std::snprintf(line, sizeof line, "U+%04x", static_cast<unsigned>(text[0]));
        entry += line;
      }
      expected += entry + "\n";
    }
    std::string actual;
    std::istringstream lines(ReadAll(table));
    for (std::string line; std::getline(lines, line);) {
      // Lines starting with "#" are the tool's own comments, not table entries, and are dropped.
      if (!line.starts_with("#")) actual += line + "\n";
    }
    EXPECT_EQ(actual, expected);
    EXPECT_NE(actual.find("0x080\tU+00c7\n"), actual.npos);
  }
}

// Reads the glyphs of a BDF file by their encodings.
std::map<long, Rows> BdfGlyphs(const std::string& text) {
  // Remembers the last ENCODING line and, at each BITMAP line, reads the next 16 lines as hex
  // rows. A glyph seen before any encoding keeps -1 and is dropped; a later glyph with the same
  // encoding overwrites an earlier one.
  std::map<long, Rows> glyphs;
  std::istringstream lines(text);
  long encoding = -1;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("ENCODING ")) encoding = std::stol(line.substr(9));
    if (line != "BITMAP") continue;
    Rows rows{};
    for (std::uint8_t& row : rows) {
      std::getline(lines, line);
      row = static_cast<std::uint8_t>(std::stoul(line, nullptr, 16));
    }
    if (encoding >= 0) glyphs[encoding] = rows;
  }
  return glyphs;
}

TEST_F(FontToolTest, BdfIsAcceptedByBdftopcfWithEachCodeAtItsCharacter) {
  if (!HaveTool("bdftopcf")) GTEST_SKIP() << "bdftopcf (Debian package xfonts-utils) is missing";
  for (const RecordsFile& file : RecordsFiles()) {
    SCOPED_TRACE(file.label);
    Build(file, "mine.bdf");
    const fs::path pcf = dir_ / "mine.pcf", messages = dir_ / "messages";
    ASSERT_EQ(Shell("bdftopcf -o " + pcf.string() + " " + (dir_ / "mine.bdf").string() + " 2>" +
                    messages.string()),
              0);
    EXPECT_EQ(ReadAll(messages), "");
    // A PCF built from 255 glyphs is expected to exceed 4096 bytes; a much smaller file would mean
    // bdftopcf dropped glyphs.
    EXPECT_GT(fs::file_size(pcf), 4096u);
    const std::map<long, Rows> glyphs = BdfGlyphs(ReadAll(dir_ / "mine.bdf"));
    const pc::FontBitmap expected = Expected(file);
    EXPECT_EQ(glyphs.size(), 255u);  // 00h draws U+0020, which is 20h's
    for (int code = 1; code < 256; ++code) {
      // A code's BDF encoding is the first character of its first CP437 entry; for example, code
      // 128 gives 199.
      const long encoding = static_cast<long>(Cp437Table()[static_cast<std::size_t>(code)][0][0]);
      Rows rows{};
      const auto glyph = expected.Glyph(static_cast<std::uint8_t>(code));
      std::copy(glyph.begin(), glyph.end(), rows.begin());
      EXPECT_EQ(glyphs.at(encoding), rows) << "code " << code;
    }
    EXPECT_TRUE(glyphs.contains(199));  // code 128, C cedilla
  }
}

// A program that compares the header's array with the raw font given as its argument.
constexpr const char* kCompareProgram = R"(#include <stdio.h>
#include "mine.h"
int main(int argc, char **argv) {
  unsigned char raw[256][16];
  FILE *f = fopen(argv[argc - 1], "rb");
  if (f == NULL || fread(raw, 1, sizeof raw, f) != sizeof raw) return 3;
  fclose(f);
  for (int c = 0; c < 256; ++c)
    for (int r = 0; r < 16; ++r)
      if (raw[c][r] != my_glyphs[c][r]) return 1;
  return sizeof my_glyphs == 4096 ? 0 : 2;
}
)";

TEST_F(FontToolTest, HeaderCompilesAsCAndCxxAndHoldsTheFont) {
  // Skips the whole test unless both compilers are present, since each records file is checked
  // with both.
  for (const char* compiler : {"cc", "c++"}) {
    if (!HaveTool(compiler)) GTEST_SKIP() << compiler << " is not installed";
  }
  for (const RecordsFile& file : RecordsFiles()) {
    SCOPED_TRACE(file.label);
    // The raw font built from the same file is the reference the compiled program compares
    // against.
    Build(file, "mine.h", {"--symbol", "my_glyphs"});
    Build(file, "mine.raw");
    WriteAll(dir_ / "compare.c", kCompareProgram);
    // The same header is compiled as C99 and as C++17 with warnings treated as errors. The program
    // exits 0 only when all 4096 bytes match and the array is 4096 bytes; 1 means a byte differs,
    // 2 the size, 3 an unreadable raw file.
    for (const std::string compiler : {"cc -x c -std=c99", "c++ -x c++ -std=c++17"}) {
      SCOPED_TRACE(compiler);
      const std::string program = (dir_ / "compare").string();
      ASSERT_EQ(Shell("cd " + dir_.string() + " && " + compiler +
                      " -Wall -Wextra -Wpedantic -Werror compare.c -o " + program),
                0);
      EXPECT_EQ(Shell(program + " " + (dir_ / "mine.raw").string()), 0);
    }
  }
  // The examples show the symbol taken from the file name without directory or extension, '-'
  // turned into '_', and a "font_" prefix when the name starts with a digit.
  EXPECT_EQ(SymbolFromPath("out/8x16-vga.h"), "font_8x16_vga");
  EXPECT_EQ(SymbolFromPath("mine.h"), "mine");
}

struct Image {
  png_uint_32 width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  // Pixels are stored row by row at three bytes each; x and y are not checked against the size.
  Rgb At(int x, int y) const {
    const std::size_t at = (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 3;
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
  }
};

// Any libpng failure returns an image of width 0, which the size assertions then reject.
Image ReadPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Image result;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return result;
  // The format must be set before PNG_IMAGE_SIZE so the buffer is sized for three bytes per pixel.
  image.format = PNG_FORMAT_RGB;
  result.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr)) return {};
  result.width = image.width;
  result.height = image.height;
  return result;
}

// Every dot of every code's cell, in the changed or plain colours, and the ninth column.
TEST_F(FontToolTest, PngChartShowsEveryCellAsTheAdapterDraws) {
  for (const RecordsFile& file : RecordsFiles()) {
    SCOPED_TRACE(file.label);
    Build(file, "chart.png");
    const Image image = ReadPng(dir_ / "chart.png");
    ASSERT_EQ(image.width, static_cast<png_uint_32>(kChartWidth));
    ASSERT_EQ(image.height, static_cast<png_uint_32>(kChartHeight));
    const pc::FontBitmap expected = Expected(file);
    int wrong = 0;
    for (int code = 0; code < 256; ++code) {
      const bool changed = file.glyphs.contains(code);
      const auto glyph = expected.Glyph(static_cast<std::uint8_t>(code));
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 9; ++x) {
          // Column x below 8 reads bit 7 - x, leftmost from the high bit. The ninth column repeats
          // bit 0, but only for codes C0h to DFh; elsewhere it is always paper.
          const int bit = x < 8 ? 7 - x : 0;
          const bool lineDrawing = code >= 0xC0 && code <= 0xDF;
          const bool on = (x < 8 || lineDrawing) && (glyph[static_cast<std::size_t>(y)] >> bit & 1);
          const Rgb want =
              on ? (changed ? kChangedInk : kChartInk) : (changed ? kChangedPaper : kChartPaper);
          // Cells start one cell in from the top and left because row 0 and column 0 are the
          // ruler. For example, code 65 is in cell column 2 and cell row 5, so its dots begin at x
          // = 18 and y = 80 before scaling.
          const int px = ((1 + code % 16) * 9 + x) * kChartScale;
          const int py = ((1 + code / 16) * 16 + y) * kChartScale;
          // Samples each scaled dot at its top-left pixel and the pixel diagonally below it, and
          // counts a mismatch if either differs.
          wrong += image.At(px, py) == want && image.At(px + 1, py + 1) == want ? 0 : 1;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
    // The ruler: the top left corner is blank, "0" above the first column has ink.
    EXPECT_EQ(image.At(0, 0), kRulerPaper);
    bool rulerInk = false;
    // Scans the ruler cell above code column 0, which spans x from 9 to 18 cells' width and the
    // first 16 rows, all scaled.
    for (int y = 0; y < 16 * kChartScale; ++y) {
      for (int x = 9 * kChartScale; x < 18 * kChartScale; ++x)
        rulerInk |= image.At(x, y) == kRulerInk;
    }
    EXPECT_TRUE(rulerInk);
  }
}

// The program itself, as a user runs it: exit codes, one-line messages, no partial output.
struct CommandCase {
  const char* label;
  std::string arguments;  // run in the test's directory, which holds brelv.out and bad.txt
  int exitCode;
  std::string message;  // found on standard error
  bool writes;          // out.psf exists afterwards
};

TEST_F(FontToolTest, CommandLineExitCodesAndMessages) {
  WriteAll(dir_ / "brelv.out", Record(65, Values(kRamp)) + "note\n" + Record(66, ", 1") +
                                   Record(67, Values(kFull)) + Record(65, Values(kBars)));
  WriteAll(dir_ / "bad.txt", "just text\n");
  const CommandCase kCases[] = {
      {"summary", "-o out.psf brelv.out", 0,
       "runeloom-font: applied 3 records for 2 codes from brelv.out, skipped 1 invalid; wrote "
       "out.psf (psf)",
       true},
      {"malformed line named", "-o out.psf brelv.out", 0,
       "runeloom-font: brelv.out:3: only 1 of 16 row values", true},
      {"quiet: no summary, the malformed line still named", "-q -o out.psf brelv.out", 0,
       "runeloom-font: brelv.out:3: only 1 of 16 row values\n", true},
      {"standard input", "-o out.psf - < brelv.out", 0, "from standard input", true},
      {"until", "--until 2 -o out.psf brelv.out", 0, "applied 1 records for 1 codes", true},
      {"strict", "--strict -o out.psf brelv.out", 1,
       "1 invalid record lines; nothing written (--strict)", false},
      {"help", "--help", 0, "", false},
      {"no output", "brelv.out", 2, "-o OUTPUT is needed", false},
      {"no records", "-o out.psf", 2, "at least one RECORDS file is needed", false},
      {"unknown option", "--frob -o out.psf brelv.out", 2, "unknown option --frob", false},
      {"unknown extension", "-o out.xyz brelv.out", 2, "cannot tell the format", false},
      {"unknown format", "--format tga -o out.psf brelv.out", 2, "unknown format \"tga\"", false},
      {"until with two files", "--until 2 -o out.psf brelv.out brelv.out", 2,
       "--until needs exactly one RECORDS file", false},
      {"bad until", "--until x -o out.psf brelv.out", 2, "--until takes a line number", false},
      {"bad symbol", "--symbol 9x -o out.h brelv.out", 2, "is not a C identifier", false},
      {"missing records", "-o out.psf nothing.out", 2,
       "runeloom-font: nothing.out: No such file or directory", false},
      {"base not a font", "--base bad.txt -o out.psf brelv.out", 2,
       "bad.txt: not a font runeloom reads (PSF1, PSF2, BDF, PCF, OpenType bitmap (.otb), GNU "
       "Unifont .hex, each plain or gzip-compressed, or raw 4096 bytes; 10 bytes), and it holds "
       "no \"{QXR\" records",
       false},
      {"output directory missing", "-o no/such/out.psf brelv.out", 2,
       "no/such/out.psf: No such file or directory", false},
  };
  for (const CommandCase& c : kCases) {
    SCOPED_TRACE(c.label);
    // Removed before each case so that writes reflects only this run.
    fs::remove(dir_ / "out.psf");
    // Runs the built binary through the shell in the test directory, so relative paths and "<"
    // redirection work as they do for a user.
    const int code = Shell("cd " + dir_.string() + " && " RUNELOOM_FONT_BINARY " " + c.arguments +
                           " 2>err >out");
    const std::string err = ReadAll(dir_ / "err");
    EXPECT_EQ(code, c.exitCode) << err;
    // Cases with an empty message and quiet cases compare the whole of standard error. Help must
    // then write nothing there, and -q must leave exactly the one diagnostic line.
    if (c.message.empty() || c.arguments.starts_with("-q")) {
      EXPECT_EQ(err, c.message);
    } else {
      EXPECT_NE(err.find(c.message), err.npos) << err;
    }
    EXPECT_EQ(fs::exists(dir_ / "out.psf"), c.writes);
    // Only --help may print the usage to standard output.
    EXPECT_EQ(ReadAll(dir_ / "out").starts_with("usage: runeloom-font"), c.arguments == "--help");
  }
  // Nothing but the test's own files is left: no temporary file from any run.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  // err and out are the shell's redirection targets. Anything else would be a file a run left
  // behind.
  EXPECT_EQ(names, (std::vector<std::string>{"bad.txt", "brelv.out", "err", "out"}));
}

// The rename over a directory fails at the last step: the directory is left as it was and the
// temporary file is gone.
TEST_F(FontToolTest, AFailedWriteLeavesNothingBehind) {
  WriteAll(dir_ / "brelv.out", Record(65, Values(kRamp)));
  // A directory in the place of the output makes the final rename fail.
  fs::create_directory(dir_ / "out.psf");
  EXPECT_EQ(Run({"-o", (dir_ / "out.psf").string(), (dir_ / "brelv.out").string()}), kExitUsage);
  EXPECT_NE(err_.find("out.psf: Is a directory"), std::string::npos) << err_;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"brelv.out", "out.psf"}));
  // The directory must be neither replaced nor given the temporary file.
  EXPECT_TRUE(fs::is_empty(dir_ / "out.psf"));
}

}  // namespace
}  // namespace fontbuild
