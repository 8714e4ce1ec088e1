// runeloom-font's inputs, the real program run as a user runs it: what is not a regular file is
// refused at once rather than read without end or waited on, endless standard input is bounded,
// and a 512-glyph console font Debian ships as a base comes out whole, read back by kbd.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A console font of 512 glyphs with a Unicode table of aliases and sequences (console-setup).
constexpr const char* kUni2 = "/usr/share/consolefonts/Uni2-VGA16.psf.gz";
constexpr int kPsf2Header = 32, kGlyphBytes = 16;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class FontToolInputTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() / ("runeloom-font-input-" + std::to_string(getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs a command line in the test's directory, runeloom-font as $F, under a generous time
  // limit so that a program that waits forever fails the test (exit 124) instead of hanging it.
  int Shell(const std::string& command) {
    const std::string line = "cd " + dir_.string() +
                             " && export F=" RUNELOOM_FONT_BINARY " && timeout 60 sh -c '" +
                             command + "' 2>err";
    const int status = std::system(line.c_str());
    err_ = ReadAll(dir_ / "err");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  fs::path dir_;
  std::string err_;
};

TEST_F(FontToolInputTest, WhatIsNotARegularFileIsRefusedAtOnce) {
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  struct Case {
    const char* command;
    const char* message;
  };
  const Case kCases[] = {
      {"$F -o out.psf /dev/zero", "/dev/zero: not a regular file"},
      {"$F -o out.psf /dev/urandom", "/dev/urandom: not a regular file"},
      {"$F -o out.psf fifo", "fifo: not a regular file"},
      {"$F -o out.psf .", ".: Is a directory"},
      {"$F -o out.psf - </dev/zero", "standard input: more than 1 GiB of text"},
      {"$F --base /dev/zero -o out.psf /dev/null", "/dev/zero: not a regular file"},
      {"$F --base fifo -o out.psf /dev/null", "fifo: not a regular file"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(Shell(c.command), 2) << err_;
    EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
    EXPECT_FALSE(fs::exists(dir_ / "out.psf"));
  }
  // The null device stands for no records, as users write it.
  EXPECT_EQ(Shell("$F -q -o out.psf /dev/null"), 0) << err_;
}

TEST_F(FontToolInputTest, A512GlyphBaseComesOutWholeAndRecordsChangeOnlyTheirCodes) {
  if (!fs::exists(kUni2) || std::system("command -v psfgettable >/dev/null") != 0) {
    GTEST_SKIP() << "skipped: needs console-setup-linux's " << kUni2 << " and kbd's psfgettable";
  }
  std::string record = "{QXR 065";
  for (int row = 0; row < 16; ++row) record += ", " + std::to_string(row * 16 + 1);
  std::ofstream(dir_ / "brelv.out") << record << "}{*Char #65}\r\n";
  ASSERT_EQ(Shell(std::string("zcat ") + kUni2 + " >original.psf"), 0);
  ASSERT_EQ(Shell(std::string("$F -q --base ") + kUni2 + " -o built.psf brelv.out"), 0) << err_;
  ASSERT_EQ(Shell(std::string("$F -q --base ") + kUni2 + " -o built1.psf --format psf1 /dev/null"),
            0)
      << err_;
  EXPECT_EQ(err_, "");

  // kbd reads back the whole table, aliases and sequences, for all 512 glyphs.
  ASSERT_EQ(Shell("psfgettable original.psf original.table && psfgettable built.psf built.table "
                  "&& psfgettable built1.psf built1.table"),
            0)
      << err_;
  const std::string table = ReadAll(dir_ / "original.table");
  EXPECT_NE(table.find("0x1ff"), std::string::npos) << "the original's table covers 512 glyphs";
  EXPECT_EQ(ReadAll(dir_ / "built.table"), table);
  EXPECT_EQ(ReadAll(dir_ / "built1.table"), table);

  // The glyphs: all 512 as the original's, but code 65, which the record changed.
  const std::string original = ReadAll(dir_ / "original.psf");
  const std::string built = ReadAll(dir_ / "built.psf");
  ASSERT_GE(built.size(), std::size_t{kPsf2Header + 512 * kGlyphBytes});
  const std::size_t originalHeader = static_cast<unsigned char>(original[0]) == 0x36 ? 4 : 32;
  for (int glyph = 0; glyph < 512; ++glyph) {
    const std::string was = original.substr(originalHeader + glyph * kGlyphBytes, kGlyphBytes);
    const std::string now = built.substr(kPsf2Header + glyph * kGlyphBytes, kGlyphBytes);
    EXPECT_EQ(now == was, glyph != 65) << "glyph " << glyph;
  }
  EXPECT_EQ(static_cast<unsigned char>(built[kPsf2Header + 65 * kGlyphBytes + 15]), 15 * 16 + 1);
}

}  // namespace
