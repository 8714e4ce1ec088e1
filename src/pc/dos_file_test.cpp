#include "pc/dos_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

namespace pc {
namespace {

namespace fs = std::filesystem;

// A fresh directory for one test, removed with everything in it afterwards.
class TempDirectory {
 public:
  TempDirectory() {
    std::string pattern = (fs::temp_directory_path() / "runeloom-dosfile-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDirectory() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, ignored);
    fs::remove_all(path_, ignored);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

class DosFileTest : public ::testing::Test {
 protected:
  // Appends the lines to an existing file the way the program does; the close's result.
  std::uint16_t AppendLines(const std::string& path, std::initializer_list<const char*> lines) {
    EXPECT_EQ(AssignFile(file_, path), dos_error::kNone);
    EXPECT_EQ(AppendFile(file_), dos_error::kNone) << FileErrorReason(file_);
    for (const char* line : lines) EXPECT_EQ(WriteFileLine(file_, line), dos_error::kNone);
    return CloseFile(file_);
  }

  TempDirectory dir_;
  TextFile file_;
};

TEST_F(DosFileTest, NewFileHoldsTheLinesWithCrLf) {
  const std::string path = dir_ / "brelv.out";
  ASSERT_EQ(AssignFile(file_, path), dos_error::kNone);
  ASSERT_EQ(RewriteFile(file_), dos_error::kNone);
  EXPECT_EQ(WriteFileLine(file_, "Glyph 65"), dos_error::kNone);
  EXPECT_EQ(WriteFileLine(file_, ""), dos_error::kNone);
  EXPECT_EQ(CloseFile(file_), dos_error::kNone);
  EXPECT_EQ(ReadBytes(path), "Glyph 65\r\n\r\n");
}

TEST_F(DosFileTest, AppendAddsAtTheEnd) {
  const std::string path = dir_ / "brelv.out";
  WriteBytes(path, "one\r\n");
  EXPECT_EQ(AppendLines(path, {"two", "three"}), dos_error::kNone);
  EXPECT_EQ(ReadBytes(path), "one\r\ntwo\r\nthree\r\n");
}

TEST_F(DosFileTest, EndOfFileMarkAmongTheLast128BytesCutsTheFile) {
  const std::string x72(72, 'x');
  const std::string x71(71, 'x');
  const std::string y127(127, 'y');
  const std::string y128(128, 'y');
  struct Case {
    const char* name;
    std::string before, after;
  };
  const Case cases[] = {
      {"mark at the end", "one\r\n\x1A", "one\r\nnew\r\n"},
      {"text after the mark goes", "one\r\n\x1Ajunk", "one\r\nnew\r\n"},
      {"the first of several marks counts",
       "a\x1A"
       "b\x1A"
       "c",
       "anew\r\n"},
      {"mark as the only byte", "\x1A", "new\r\n"},
      {"mark exactly 128 bytes from the end", x72 + "\x1A" + y127, x72 + "new\r\n"},
      {"mark 129 bytes from the end is text", x71 + "\x1A" + y128, x71 + "\x1A" + y128 + "new\r\n"},
      {"mark at 129 ignored, mark at 128 counts", x71 + "\x1A\x1A" + y127,
       x71 + "\x1A" + "new\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_ / "brelv.out";
    WriteBytes(path, c.before);
    EXPECT_EQ(AppendLines(path, {"new"}), dos_error::kNone);
    EXPECT_EQ(ReadBytes(path), c.after);
  }
}

// A close that cannot write reports a disk write error (101) and says why.
TEST_F(DosFileTest, FailedCloseReportsDiskWriteError) {
  const std::string path = dir_ / "brelv.out";
  ASSERT_EQ(::symlink("/dev/full", path.c_str()), 0);
  ASSERT_EQ(AssignFile(file_, path), dos_error::kNone);
  ASSERT_EQ(AppendFile(file_), dos_error::kNone);
  EXPECT_EQ(WriteFileLine(file_, "lost"), dos_error::kNone);
  EXPECT_EQ(CloseFile(file_), dos_error::kDiskWriteError);
  EXPECT_EQ(FileErrorReason(file_), "No space left on device");
  EXPECT_TRUE(fs::is_symlink(path));
  // The file is closed: another close says so.
  EXPECT_EQ(CloseFile(file_), dos_error::kFileNotOpen);
}

// Keeps the process from writing files beyond a size for its lifetime; writes past it then fail
// with EFBIG instead of a signal.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previousHandler_)(int) = SIG_DFL;
};

// When the disk refuses the new lines part way, the file is put back exactly as it was: the
// records saved before, and the end-of-file mark with what followed it.
TEST_F(DosFileTest, FailedCloseLeavesEarlierContentIntact) {
  const std::string path = dir_ / "brelv.out";
  const std::string earlier = "record 1\r\nrecord 2\r\n\x1Atrailer";
  WriteBytes(path, earlier);
  const std::string longLine(4000, 'z');
  std::uint16_t closed;
  {
    FileSizeLimit limit(earlier.size() + 100);
    closed = AppendLines(path, {longLine.c_str()});
  }
  EXPECT_EQ(closed, dos_error::kDiskWriteError);
  EXPECT_EQ(FileErrorReason(file_), "File too large");
  EXPECT_EQ(ReadBytes(path), earlier);
}

TEST_F(DosFileTest, FailedCloseOfANewFileLeavesNoFile) {
  const std::string path = dir_ / "brelv.out";
  const std::string longLine(4000, 'z');
  std::uint16_t closed;
  {
    FileSizeLimit limit(100);
    ASSERT_EQ(AssignFile(file_, path), dos_error::kNone);
    ASSERT_EQ(RewriteFile(file_), dos_error::kNone);
    WriteFileLine(file_, longLine);
    closed = CloseFile(file_);
  }
  EXPECT_EQ(closed, dos_error::kDiskWriteError);
  EXPECT_FALSE(fs::exists(path));
}

// Switches the effective user for its lifetime, so that a test running as root meets the
// permission checks root is exempt from.
class EffectiveUser {
 public:
  explicit EffectiveUser(uid_t user) : saved_(::geteuid()) { switched_ = ::seteuid(user) == 0; }
  ~EffectiveUser() {
    if (!switched_) return;
    [[maybe_unused]] const int restored = ::seteuid(saved_);
  }
  EffectiveUser(const EffectiveUser&) = delete;
  EffectiveUser& operator=(const EffectiveUser&) = delete;
  bool Switched() const { return switched_; }

 private:
  uid_t saved_;
  bool switched_ = false;
};

constexpr uid_t kNobody = 65534;

TEST_F(DosFileTest, ReadOnlyFileIsAccessDenied) {
  const std::string path = dir_ / "brelv.out";
  WriteBytes(path, "kept\r\n");
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  ASSERT_EQ(::chmod(dir_.Path().c_str(), 0755), 0);
  std::uint16_t opened;
  {
    // Root may write to a read-only file; act as an ordinary user then.
    const bool root = ::geteuid() == 0;
    EffectiveUser user(root ? kNobody : ::geteuid());
    if (root && !user.Switched()) GTEST_SKIP() << "running as root and cannot drop privileges";
    ASSERT_EQ(AssignFile(file_, path), dos_error::kNone);
    opened = AppendFile(file_);
  }
  EXPECT_EQ(opened, dos_error::kAccessDenied);
  EXPECT_EQ(FileErrorReason(file_), "Permission denied");
  EXPECT_EQ(ReadBytes(path), "kept\r\n");
}

TEST_F(DosFileTest, DirectoryOfTheSameNameIsAccessDenied) {
  const std::string path = dir_ / "brelv.out";
  ASSERT_TRUE(fs::create_directory(path));
  ASSERT_EQ(AssignFile(file_, path), dos_error::kNone);
  EXPECT_EQ(AppendFile(file_), dos_error::kAccessDenied);
  EXPECT_EQ(FileErrorReason(file_), "Is a directory");
  EXPECT_NE(RewriteFile(file_), dos_error::kNone);
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_EQ(WriteFileLine(file_, "x"), dos_error::kFileNotOpen);
}

TEST_F(DosFileTest, MissingFileIsNotFound) {
  ASSERT_EQ(AssignFile(file_, dir_ / "missing"), dos_error::kNone);
  EXPECT_EQ(AppendFile(file_), dos_error::kFileNotFound);
  EXPECT_EQ(FileErrorReason(file_), "No such file or directory");
}

TEST_F(DosFileTest, FindFirstEntryFindsEveryKindOfEntry) {
  constexpr std::uint8_t kAnyEntry = 0x3F;
  WriteBytes(dir_ / "file", "x");
  fs::create_directory(dir_ / "directory");
  ASSERT_EQ(::symlink((dir_ / "nowhere").c_str(), (dir_ / "dangling").c_str()), 0);
  struct Case {
    const char* name;
    bool found;
  };
  const Case cases[] = {
      {"file", true},     {"directory", true},     {"dangling", true},
      {"missing", false}, {"missing/file", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindFirstEntry(dir_ / c.name, kAnyEntry) == dos_error::kNone, c.found) << c.name;
  }
  EXPECT_NE(FindFirstEntry("", kAnyEntry), dos_error::kNone);
}

// The program's save: append when the file is there, else create it.
std::uint16_t SaveRecord(const std::string& path, const std::string& record) {
  constexpr std::uint8_t kAnyEntry = 0x3F;
  TextFile file;
  AssignFile(file, path);
  const std::uint16_t opened =
      FindFirstEntry(path, kAnyEntry) == dos_error::kNone ? AppendFile(file) : RewriteFile(file);
  if (opened != dos_error::kNone) return opened;
  WriteFileLine(file, record);
  return CloseFile(file);
}

// Runs body in a child process; its exit status as waitpid reports it.
template <typename Body>
int InChild(Body body) {
  const pid_t child = ::fork();
  if (child == 0) {
    body();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

std::string RecordOf(int writer, int round) {
  // Lengths differ from writer to writer, so that a cut or merged record shows.
  return "{writer " + std::to_string(writer) + " record " + std::to_string(round) + " " +
         std::string(static_cast<std::size_t>(writer) * 40, 'x') + "}";
}

// Several programs saving into one file at once, the first of them into a missing file: every
// record lands whole, on its own line, once; no save fails.
TEST_F(DosFileTest, ConcurrentSavesKeepEveryRecordWhole) {
  constexpr int kWriters = 4, kRecords = 25, kRounds = 8;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string path = dir_ / ("brelv" + std::to_string(round) + ".out");
    std::array<int, 2> start{};
    ASSERT_EQ(::pipe(start.data()), 0);
    std::array<pid_t, kWriters> writers{};
    for (int w = 0; w < kWriters; ++w) {
      writers[w] = ::fork();
      if (writers[w] == 0) {
        char go;
        ::close(start[1]);
        if (::read(start[0], &go, 1) != 0) ::_exit(3);  // all start when the pipe closes
        for (int r = 0; r < kRecords; ++r)
          if (SaveRecord(path, RecordOf(w, r)) != dos_error::kNone) ::_exit(1);
        ::_exit(0);
      }
    }
    ::close(start[0]);
    ::close(start[1]);
    for (const pid_t writer : writers) {
      int status = 0;
      ::waitpid(writer, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
    }
    std::multiset<std::string> expected, found;
    for (int w = 0; w < kWriters; ++w)
      for (int r = 0; r < kRecords; ++r) expected.insert(RecordOf(w, r) + "\r");
    std::istringstream lines(ReadBytes(path));
    for (std::string line; std::getline(lines, line);) found.insert(line);
    EXPECT_EQ(found, expected);
  }
}

// "Create" on a file that another program made in between appends to it instead of failing.
TEST_F(DosFileTest, RewriteOfAFileThatAppearedAppends) {
  const std::string path = dir_ / "brelv.out";
  WriteBytes(path, "theirs\r\n");
  ASSERT_EQ(AssignFile(file_, path), dos_error::kNone);
  ASSERT_EQ(RewriteFile(file_), dos_error::kNone) << FileErrorReason(file_);
  WriteFileLine(file_, "mine");
  EXPECT_EQ(CloseFile(file_), dos_error::kNone);
  EXPECT_EQ(ReadBytes(path), "theirs\r\nmine\r\n");
}

// Creating never follows a symbolic link, even one that leads nowhere.
TEST_F(DosFileTest, RewriteDoesNotFollowADanglingLink) {
  const std::string path = dir_ / "brelv.out";
  ASSERT_EQ(::symlink((dir_ / "elsewhere").c_str(), path.c_str()), 0);
  ASSERT_EQ(AssignFile(file_, path), dos_error::kNone);
  EXPECT_EQ(RewriteFile(file_), dos_error::kFileNotFound);
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere"));
  EXPECT_TRUE(fs::is_symlink(path));
}

int stepPipe = -1;
void SignalOpened(FileStep step) {
  if (step == FileStep::kOpened) (void)!::write(stepPipe, "o", 1);
}

// The end is found once the lock is held: what another program added while holding it stays,
// and the record goes after it.
TEST_F(DosFileTest, SaveWaitsForTheLockAndWritesAtTheEndFoundThen) {
  const std::string path = dir_ / "brelv.out";
  WriteBytes(path, "first\r\n");
  const int held = ::open(path.c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  std::array<int, 2> opened{};
  ASSERT_EQ(::pipe(opened.data()), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(held);  // the copy shares the lock: only the parent's may hold it
    stepPipe = opened[1];
    SetFileStepHook(SignalOpened);
    ::_exit(SaveRecord(path, "waiting") == dos_error::kNone ? 0 : 1);
  }
  char byte;
  ASSERT_EQ(::read(opened[0], &byte, 1), 1);  // the child has the file open
  const std::string later = "added under the lock\r\n";
  ASSERT_EQ(::pwrite(held, later.data(), later.size(), 7), static_cast<ssize_t>(later.size()));
  ::close(held);  // releases the lock
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(opened[0]);
  ::close(opened[1]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadBytes(path), "first\r\n" + later + "waiting\r\n");
}

FileStep killAt = FileStep::kOpened;
void KillAtStep(FileStep step) {
  if (step == killAt) ::raise(SIGKILL);
}

std::multiset<FileStep> stepsSeen;
void NoteStep(FileStep step) { stepsSeen.insert(step); }

// A save over an end-of-file mark killed after each of its steps: the file holds the old text
// with its mark (what follows a mark is no text: perhaps less of it), or the record whole in
// the mark's place; never the old text without its mark, nor the record followed by old bytes.
// A record shorter than the old tail is written after the file is cut to the record's length;
// a longer one covers the tail in one write.
TEST_F(DosFileTest, SaveKilledAtAnyStepLeavesTheOldTextOrTheWholeRecord) {
  const std::string kept = "record 1\r\n";
  const std::string longTail = "\x1A" + std::string(100, 't');
  const std::string shortTail = "\x1Att";
  const std::string record = "short";
  const std::string after = kept + record + "\r\n";
  const std::size_t cutLength = after.size();
  struct Case {
    FileStep step;
    std::string tail;
    std::string expected;
  };
  const Case cases[] = {
      {FileStep::kOpened, longTail, kept + longTail},
      {FileStep::kLocked, longTail, kept + longTail},
      {FileStep::kCut, longTail, (kept + longTail).substr(0, cutLength)},
      {FileStep::kWritten, longTail, after},
      {FileStep::kSynced, longTail, after},
      {FileStep::kLocked, shortTail, kept + shortTail},
      {FileStep::kWritten, shortTail, after},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.step));
    SCOPED_TRACE(c.tail.size());
    const std::string path = dir_ / "brelv.out";
    WriteBytes(path, kept + c.tail);
    const int status = InChild([&] {
      killAt = c.step;
      SetFileStepHook(KillAtStep);
      SaveRecord(path, record);
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(ReadBytes(path), c.expected);
  }
}

// A record that covers the old tail is written without a cut.
TEST_F(DosFileTest, ARecordLongerThanTheTailIsWrittenWithoutACut) {
  const std::string path = dir_ / "brelv.out";
  WriteBytes(path, "kept\r\n\x1Axy");
  stepsSeen.clear();
  SetFileStepHook(NoteStep);
  EXPECT_EQ(AppendLines(path, {"a record"}), dos_error::kNone);
  SetFileStepHook(nullptr);
  EXPECT_EQ(ReadBytes(path), "kept\r\na record\r\n");
  EXPECT_EQ(stepsSeen.count(FileStep::kCut), 0u);
}

// Only the end of the file is looked at: a huge file appends as quickly as a small one.
TEST_F(DosFileTest, HugeFileAppendsAtItsEnd) {
  constexpr off_t kGiB = off_t{1} << 30;
  const std::string path = dir_ / "brelv.out";
  const int handle = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(handle, 0);
  ASSERT_EQ(::ftruncate(handle, kGiB), 0) << "no sparse file of 1 GiB possible here";
  ::close(handle);
  EXPECT_EQ(AppendLines(path, {"end"}), dos_error::kNone);
  EXPECT_EQ(fs::file_size(path), static_cast<std::uintmax_t>(kGiB) + 5);
  std::ifstream in(path, std::ios::binary);
  in.seekg(kGiB - 1);
  std::string tail(6, '\0');
  in.read(tail.data(), 6);
  EXPECT_EQ(tail, std::string("\0end\r\n", 6));
}

}  // namespace
}  // namespace pc
