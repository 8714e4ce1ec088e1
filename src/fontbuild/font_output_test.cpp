// Where runeloom-font's output goes, as a user runs it: standard output, a file replaced whole
// keeping its mode, a link left a link, a device or pipe written to as it is, an input never
// overwritten; text that cannot be written is a failure; C headers compile whatever the
// array's name; BDF carries the X11 font name and properties.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fontbuild/font_test_support.h"

namespace fontbuild {
namespace {

using namespace fontbuild::testing;

constexpr Rows kRamp = {1, 2, 4, 8, 16, 32, 64, 128, 255, 0, 129, 66, 36, 24, 90, 165};

class FontOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("runeloom-output-test-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    WriteAll(dir_ / "brelv.out", Record(65, kRamp));
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs the program in the test's folder with bash's quoting and redirections; its exit code,
  // its standard error in err_.
  int Run(const std::string& arguments) {
    const int code =
        Shell("bash -c " + Quote("cd " + Quote(dir_.string()) +
                                 " || exit 99; " RUNELOOM_FONT_BINARY " 2>err " + arguments));
    err_ = ReadAll(dir_ / "err");
    return code;
  }

  std::string Built(const std::string& format) {
    EXPECT_EQ(Run("-q --format " + format + " -o reference brelv.out"), 0) << err_;
    return ReadAll(dir_ / "reference");
  }

  fs::path dir_;
  std::string err_;
};

TEST_F(FontOutputTest, StandardOutputAndVersion) {
  for (const char* format : {"psf", "ttf"}) {
    SCOPED_TRACE(format);
    const std::string expected = Built(format);
    EXPECT_EQ(Run(std::string("--format ") + format + " -o - brelv.out >out"), 0) << err_;
    EXPECT_TRUE(ReadAll(dir_ / "out") == expected);
    EXPECT_NE(err_.find("wrote standard output (" + std::string(format) + ")"), std::string::npos)
        << err_;
    EXPECT_FALSE(fs::exists(dir_ / "-"));
  }
  EXPECT_EQ(Run("--version >out"), 0);
  EXPECT_TRUE(ReadAll(dir_ / "out").starts_with("runeloom-font ")) << ReadAll(dir_ / "out");
}

// The user's history is never replaced by a font, however the output names it.
TEST_F(FontOutputTest, AnOutputThatIsAnInputIsRefused) {
  const std::string history = ReadAll(dir_ / "brelv.out");
  fs::create_symlink("brelv.out", dir_ / "link.out");
  fs::create_hard_link(dir_ / "brelv.out", dir_ / "hard.out");
  const char* kCases[] = {
      "-o brelv.out brelv.out",      "-o link.out brelv.out",
      "-o brelv.out link.out",       "-o hard.out brelv.out",
      "-o brelv.out - < brelv.out",  "--base brelv.out -o brelv.out link.out",
      "-o - brelv.out >> brelv.out",
  };
  for (const char* arguments : kCases) {
    SCOPED_TRACE(arguments);
    EXPECT_EQ(Run(std::string("--format psf ") + arguments), 2);
    EXPECT_NE(err_.find("is also an input"), std::string::npos) << err_;
    EXPECT_NE(err_.find("nothing written"), std::string::npos) << err_;
    EXPECT_EQ(ReadAll(dir_ / "brelv.out"), history);
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.out"));
  }
}

// A regular file is replaced whole and keeps its mode; a link to one stays a link and its
// file gets the font, a link to nothing makes the file it names.
TEST_F(FontOutputTest, FilesKeepTheirModeAndLinksStayLinks) {
  const std::string expected = Built("psf");
  WriteAll(dir_ / "private.psf", "old");
  fs::permissions(dir_ / "private.psf", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Run("-o private.psf brelv.out"), 0) << err_;
  EXPECT_TRUE(ReadAll(dir_ / "private.psf") == expected);
  EXPECT_EQ(fs::status(dir_ / "private.psf").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  fs::create_directory(dir_ / "fonts");
  WriteAll(dir_ / "fonts/real.psf", "old");
  fs::permissions(dir_ / "fonts/real.psf", fs::perms::owner_all | fs::perms::group_read);
  fs::create_symlink("fonts/real.psf", dir_ / "link.psf");
  fs::create_symlink("fonts/nothing-yet.psf", dir_ / "dangling.psf");
  for (const char* link : {"link.psf", "dangling.psf"}) {
    SCOPED_TRACE(link);
    EXPECT_EQ(Run(std::string("-o ") + link + " brelv.out"), 0) << err_;
    EXPECT_TRUE(fs::is_symlink(dir_ / link));
    EXPECT_TRUE(ReadAll(dir_ / link) == expected);
  }
  EXPECT_EQ(fs::status(dir_ / "fonts/real.psf").permissions() & fs::perms::all,
            fs::perms::owner_all | fs::perms::group_read);
  // Nothing but the files themselves: no temporary file left beside either.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_ / "fonts"))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"nothing-yet.psf", "real.psf"}));
}

// A device or a pipe is written to and stays what it is; its errors are reported.
TEST_F(FontOutputTest, DevicesAndPipesAreWrittenToAsTheyAre) {
  const std::string expected = Built("psf");
  // As root devices of our own (the same kinds), so that /dev/full and /dev/null are never at
  // stake.
  const auto device = [&](const char* name, const char* numbers) {
    const fs::path own = dir_ / name;
    return geteuid() == 0 && Shell("mknod " + Quote(own.string()) + " c " + numbers) == 0
               ? own.string()
               : "/dev/" + std::string(name);
  };
  const std::string full = device("full", "1 7"), null = device("null", "1 3");
  EXPECT_EQ(Run("--format psf -o " + Quote(full) + " brelv.out"), 2);
  EXPECT_NE(err_.find(full + ": No space left on device"), std::string::npos) << err_;
  EXPECT_EQ(Run("--format psf -o " + Quote(null) + " brelv.out"), 0) << err_;
  for (const std::string& path : {full, null}) {
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode)) << path;
  }

  ASSERT_EQ(mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  // The reader first, bounded, so that a writer that never opens the pipe cannot hang the test.
  EXPECT_EQ(Run("--format psf -o pipe brelv.out & timeout 60 cat pipe >from-pipe; wait $!"), 0)
      << err_;
  EXPECT_TRUE(ReadAll(dir_ / "from-pipe") == expected);
  EXPECT_TRUE(fs::is_fifo(dir_ / "pipe"));
}

// Text that does not reach the user is a failure: exit 1.
TEST_F(FontOutputTest, HelpVersionOrSummaryThatCannotBeWrittenFails) {
  const char* kCases[] = {"--help >/dev/full", "--help >&-", "--version >&-",
                          "-o out.psf brelv.out 2>/dev/full", "--help | true"};
  for (const char* arguments : kCases) {
    SCOPED_TRACE(arguments);
    // "| true" may end before the help is written, or after: the pipe is then closed.
    const int code = Run(arguments);
    if (std::string(arguments).ends_with("| true")) {
      EXPECT_TRUE(code == 0 || code == 1) << code;  // never killed by SIGPIPE (141)
    } else {
      EXPECT_EQ(code, 1);
    }
  }
}

// A header named after a keyword or a macro compilers define still compiles, as C and C++.
TEST_F(FontOutputTest, HeadersNamedAfterKeywordsCompile) {
  for (const char* compiler : {"cc", "c++"}) {
    if (!HaveTool(compiler)) GTEST_SKIP() << "skipped: " << compiler << " is not installed";
  }
  const char* kCases[] = {"-o int.h",
                          "-o class.h",
                          "-o new.h",
                          "-o auto.h",
                          "-o _Bool.h",
                          "-o linux.h",
                          "-o x.h --symbol bool",
                          "-o y.h --symbol delete",
                          "-o z.h --symbol _Atomic"};
  for (const char* arguments : kCases) {
    SCOPED_TRACE(arguments);
    ASSERT_EQ(Run(std::string("-q ") + arguments + " brelv.out"), 0) << err_;
    const std::string header =
        std::string(arguments).substr(3, std::string(arguments).find(".h") - 1);
    WriteAll(dir_ / "use.c", "#include \"" + header + "\"\nint main(void) { return 0; }\n");
    for (const std::string compiler :
         {"cc -x c", "cc -x c -std=c2x", "c++ -x c++", "c++ -x c++ -std=c++20"}) {
      SCOPED_TRACE(compiler);
      EXPECT_EQ(
          Shell("cd " + Quote(dir_.string()) + " && " + compiler + " -Werror -c use.c -o use.o"),
          0);
    }
  }
}

TEST_F(FontOutputTest, BdfHasTheXlfdNameItsPropertiesAndAdobeGlyphNames) {
  ASSERT_EQ(Run("-q --name 'My Glyphs' --copyright 'Copyright 2026 \"Q\"' -o mine.bdf brelv.out"),
            0)
      << err_;
  const std::string bdf = ReadAll(dir_ / "mine.bdf");
  EXPECT_NE(bdf.find("\nFONT -Runeloom-My Glyphs-Medium-R-Normal--16-160-72-72-C-80-ISO10646-1\n"),
            std::string::npos);
  for (const char* property : {"FOUNDRY \"Runeloom\"",
                               "FAMILY_NAME \"My Glyphs\"",
                               "WEIGHT_NAME \"Medium\"",
                               "SLANT \"R\"",
                               "SETWIDTH_NAME \"Normal\"",
                               "PIXEL_SIZE 16",
                               "POINT_SIZE 160",
                               "RESOLUTION_X 72",
                               "RESOLUTION_Y 72",
                               "SPACING \"C\"",
                               "AVERAGE_WIDTH 80",
                               "CHARSET_REGISTRY \"ISO10646\"",
                               "CHARSET_ENCODING \"1\"",
                               "FONT_ASCENT 12",
                               "FONT_DESCENT 4",
                               "DEFAULT_CHAR 9632",
                               "COPYRIGHT \"Copyright 2026 \"\"Q\"\"\"",
                               "STARTCHAR A\nENCODING 65\n",
                               "STARTCHAR smileface\nENCODING 9786\n",
                               "STARTCHAR ccedilla\n",
                               "STARTCHAR SF010000\n",
                               "STARTCHAR uni00B2\nENCODING 178\n",
                               "STARTCHAR code00\nENCODING -1\n"}) {
    EXPECT_NE(bdf.find(std::string("\n") + property), std::string::npos) << property;
  }
  if (HaveTool("bdftopcf")) {
    EXPECT_EQ(Shell("cd " + Quote(dir_.string()) + " && bdftopcf -o mine.pcf mine.bdf 2>messages"),
              0);
    EXPECT_EQ(ReadAll(dir_ / "messages"), "");
  }
  // No copyright given, none claimed.
  ASSERT_EQ(Run("-q -o plain.bdf brelv.out"), 0) << err_;
  EXPECT_EQ(ReadAll(dir_ / "plain.bdf").find("COPYRIGHT"), std::string::npos);
  EXPECT_NE(ReadAll(dir_ / "plain.bdf").find("FAMILY_NAME \"Runeloom\""), std::string::npos);
}

TEST_F(FontOutputTest, NamesThatCannotStandInAFontAreRefused) {
  const char* kCases[] = {
      "--name 'A-B'",        "--name 'A*'",          "--name ''",
      "--name ' A'",         "--name 'R\xC3\xBCne'", "--copyright $'two\\nlines'",
      "--copyright $'\\xff'"};
  for (const char* arguments : kCases) {
    SCOPED_TRACE(arguments);
    EXPECT_EQ(Run(std::string(arguments) + " -o out.ttf brelv.out"), 2);
    EXPECT_FALSE(fs::exists(dir_ / "out.ttf"));
    EXPECT_NE(err_.find("usage: runeloom-font"), std::string::npos) << err_;
  }
}

}  // namespace
}  // namespace fontbuild
