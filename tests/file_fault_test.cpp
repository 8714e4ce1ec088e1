// brelv.out under file-system faults, beyond the read-only file, the directory and the full
// disk of the save tests: the real editor saves (F2, Esc) on the headless host. A failed save
// leaves no file behind and the earlier content intact, says why in the log window, and the
// editor goes on; a save to a huge file looks only at its tail.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string_view>

#include "editor/glyph_grid.h"
#include "editor_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRecord = "{QXR 001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}";
const std::string kEarlier =
    "{QXR 065, 0, 0, 16, 56, 108, 198, 198, 254, 198, 198, 198, 198, 0, "
    "0, 0, 0}{*Char #65}\r\n";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lowers the limit on the size of files this process writes, for its lifetime; a write past it
// then fails with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = previous_;
    lowered.rlim_cur = bytes;
    ok_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  bool Ok() const { return ok_; }

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = SIG_DFL;
  bool ok_ = false;
};

struct FailedSaveCase {
  const char* name;
  std::function<void(const fs::path& dir)> prepare;
  std::string reason;                   // the system's words for the failure
  std::optional<std::string> contents;  // what brelv.out holds before and after, if readable
  rlim_t fileSizeLimit = RLIM_INFINITY;
  std::function<void(const fs::path& dir)> checkAfter = [](const fs::path&) {};
  // Cases print as their names, in test output and failure messages.
  friend void PrintTo(const FailedSaveCase& c, std::ostream* os) { *os << c.name; }
};

class FailedSave : public EditorTest, public ::testing::WithParamInterface<FailedSaveCase> {};

TEST_P(FailedSave, KeepsTheFileAndSaysWhy) {
  const FailedSaveCase& c = GetParam();
  c.prepare(dir_);
  host.Type(key::kF2).Type(key::kEsc);
  Expect([&c] {
    EXPECT_EQ(LogRow(layout::kLogBottom - 1), Padded(kRecord));
    EXPECT_EQ(LogRow(layout::kLogBottom),
              Padded("Save failed: brelv.out: " + c.reason + " (record not saved)"));
  });
  host.Type(key::kSpace);  // the editor goes on
  Expect([] { EXPECT_EQ(GlyphRows[0], 0x80); });
  int exitCode = -1;
  {
    FileSizeLimit limit(c.fileSizeLimit);
    ASSERT_TRUE(limit.Ok());
    exitCode = RunKeys();
  }
  EXPECT_EQ(exitCode, 0);
  if (c.contents) {
    EXPECT_EQ(ReadFile(dir_ / "brelv.out"), *c.contents);
  }
  c.checkAfter(dir_);
}

// Refused rather than followed: the file would appear wherever the link points, which is
// seldom what a stale link in the working directory means.
void MakeDanglingLink(const fs::path& dir) {
  fs::create_symlink("records/brelv.out", dir / "brelv.out");
}
void CheckDanglingLinkKept(const fs::path& dir) {
  EXPECT_TRUE(fs::is_symlink(dir / "brelv.out"));
  EXPECT_EQ(fs::read_symlink(dir / "brelv.out"), "records/brelv.out");
  EXPECT_FALSE(fs::exists(dir / "records")) << "nothing is created through the link";
}

void MakeEarlierFile(const fs::path& dir) {
  std::ofstream(dir / "brelv.out", std::ios::binary) << kEarlier;
}

void MakeFifo(const fs::path& dir) { ASSERT_EQ(mkfifo((dir / "brelv.out").c_str(), 0600), 0); }
void CheckFifoKept(const fs::path& dir) { EXPECT_TRUE(fs::is_fifo(dir / "brelv.out")); }

void MakeMissingDirectoryPath(const fs::path& dir) {
  fs::create_symlink(dir / "gone" / "brelv.out", dir / "brelv.out");
}

INSTANTIATE_TEST_SUITE_P(
    FileFaults, FailedSave,
    ::testing::Values(
        FailedSaveCase{"DanglingSymbolicLink", MakeDanglingLink, "No such file or directory",
                       std::nullopt, RLIM_INFINITY, CheckDanglingLinkKept},
        FailedSaveCase{"LinkIntoAMissingDirectory", MakeMissingDirectoryPath,
                       "No such file or directory", std::nullopt, RLIM_INFINITY,
                       [](const fs::path& dir) { EXPECT_FALSE(fs::exists(dir / "gone")); }},
        // The limit lets 10 bytes of the record through: the file is cut back.
        FailedSaveCase{"FileSizeLimitReachedPartway", MakeEarlierFile, "File too large", kEarlier,
                       kEarlier.size() + 10},
        FailedSaveCase{"FileSizeLimitReachedAtOnce", MakeEarlierFile, "File too large", kEarlier,
                       kEarlier.size()},
        // A named pipe opens, but a record cannot be placed in it.
        FailedSaveCase{"NamedPipe", MakeFifo, "Illegal seek", std::nullopt, RLIM_INFINITY,
                       CheckFifoKept}),
    [](const auto& info) { return info.param.name; });

constexpr off_t kGiB = off_t{1} << 30;

struct LargeFileCase {
  const char* name;
  std::string tail;  // the file's last bytes, after a hole that makes it 1 GiB
  std::string kept;  // what of the tail stays before the new record
  // Cases print as their names, in test output and failure messages.
  friend void PrintTo(const LargeFileCase& c, std::ostream* os) { *os << c.name; }
};

class AppendingToAHugeFile : public EditorTest,
                             public ::testing::WithParamInterface<LargeFileCase> {};

long MaxResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The file is 1 GiB, almost all of it a hole, so it costs no disk. Appending reads only its last
// 128 bytes: the process does not grow by the file's size, the hole stays a hole, and the bytes
// before the tail are left alone.
TEST_P(AppendingToAHugeFile, LooksOnlyAtTheTail) {
  const LargeFileCase& c = GetParam();
  const fs::path path = dir_ / "brelv.out";
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const off_t tailAt = kGiB - static_cast<off_t>(c.tail.size());
    ASSERT_EQ(::pwrite(fd, c.tail.data(), c.tail.size(), tailAt),
              static_cast<ssize_t>(c.tail.size()));
    ::close(fd);
  }
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  ASSERT_EQ(before.st_size, kGiB);
  const bool sparse = before.st_blocks * 512 < kGiB / 2;

  const long residentBefore = MaxResidentKiB();
  host.Type(key::kF2).Type(key::kEsc);
  Expect([] { EXPECT_EQ(LogRow(layout::kLogBottom), Padded(kRecord)); });
  RunKeys();
  EXPECT_LT(MaxResidentKiB() - residentBefore, 256 * 1024) << "the file was read whole";

  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  const std::string added = std::string(kRecord) + "\r\n";
  const off_t keptEnd = kGiB - static_cast<off_t>(c.tail.size() - c.kept.size());
  EXPECT_EQ(after.st_size, keptEnd + static_cast<off_t>(added.size()));
  if (sparse) {
    EXPECT_LT(after.st_blocks * 512, kGiB / 2) << "the hole was filled";
  }

  // The end of the file: the kept part of the tail, then the record; zeros of the hole before.
  const int fd = ::open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  constexpr std::size_t kLookBack = 512;
  std::string end(kLookBack, '\0');
  const off_t endAt = after.st_size - static_cast<off_t>(kLookBack);
  ASSERT_EQ(::pread(fd, end.data(), end.size(), endAt), static_cast<ssize_t>(kLookBack));
  ::close(fd);
  const std::string expected = c.kept + added;
  EXPECT_EQ(end.substr(kLookBack - expected.size()), expected);
  EXPECT_EQ(end.substr(0, kLookBack - expected.size()),
            std::string(kLookBack - expected.size(), '\0'));
}

std::string Filler(std::size_t n) { return std::string(n, 'x'); }

INSTANTIATE_TEST_SUITE_P(FileFaults, AppendingToAHugeFile,
                         ::testing::Values(LargeFileCase{"Plain", kEarlier, kEarlier},
                                           LargeFileCase{"Mark128FromTheEnd", "a\x1A" + Filler(127),
                                                         "a"},
                                           LargeFileCase{"Mark129FromTheEnd", "a\x1A" + Filler(128),
                                                         "a\x1A" + Filler(128)}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
