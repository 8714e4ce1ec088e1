// brelv.out where the file system has no locks and where the file may only be appended to. Run
// under the preloaded file_fault_shim (tests/support), which makes every flock fail with ENOLCK
// and, where the file system cannot mark a file append-only here, refuses to open brelv.out
// for writing without O_APPEND as the kernel does for such a file.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <set>
#include <sstream>

#include "editor/glyph_record.h"
#include "editor_fixture.h"
#include "pc/dos_file.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint8_t kAnyEntry = 0x3F;

// The program's save: append when the file is there, else create it.
std::uint16_t SaveRecord(pc::TextFile& file, const std::string& path, const std::string& record) {
  pc::AssignFile(file, path);
  const std::uint16_t opened = pc::FindFirstEntry(path, kAnyEntry) == pc::dos_error::kNone
                                   ? pc::AppendFile(file)
                                   : pc::RewriteFile(file);
  if (opened != pc::dos_error::kNone) return opened;
  pc::WriteFileLine(file, record);
  return pc::CloseFile(file);
}

using UnlockedTest = EditorTest;

TEST_F(UnlockedTest, TheShimIsLoaded) {
  const int handle = ::open((dir_ / "probe").c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(handle, 0);
  EXPECT_EQ(::flock(handle, LOCK_EX), -1);
  EXPECT_EQ(errno, ENOLCK) << "run this test with LD_PRELOAD=libruneloom_file_fault_shim.so";
  ::close(handle);
}

// Another program appends between this save's look at the end and its write: without a lock
// nothing orders them, but the record still goes after the other one, not over it.
const fs::path* appendMeanwhileTo = nullptr;
void AppendMeanwhile(pc::FileStep step) {
  if (step != pc::FileStep::kLocked) return;
  const int handle = ::open(appendMeanwhileTo->c_str(), O_WRONLY | O_APPEND);
  (void)!::write(handle, "theirs\r\n", 8);
  ::close(handle);
}

TEST_F(UnlockedTest, ARecordAppendedMeanwhileIsKept) {
  const fs::path path = dir_ / "brelv.out";
  WriteLogFile("first\r\n");
  appendMeanwhileTo = &path;
  pc::SetFileStepHook(AppendMeanwhile);
  pc::TextFile file;
  EXPECT_EQ(SaveRecord(file, path, "mine"), pc::dos_error::kNone) << pc::FileErrorReason(file);
  pc::SetFileStepHook(nullptr);
  EXPECT_TRUE(file.lockUnavailable);
  EXPECT_EQ(LogFileBytes(), "first\r\ntheirs\r\nmine\r\n");
}

// Eight programs saving at once without locks lose no record and split none.
TEST_F(UnlockedTest, EightWritersLoseNoRecord) {
  constexpr int kWriters = 8, kRecords = 50;
  const std::string path = dir_ / "brelv.out";
  const auto record = [](int writer, int round) {
    return "{writer " + std::to_string(writer) + " record " + std::to_string(round) + " " +
           std::string(static_cast<std::size_t>(writer) * 13, 'x') + "}";
  };
  std::array<pid_t, kWriters> writers{};
  for (int w = 0; w < kWriters; ++w) {
    writers[w] = ::fork();
    if (writers[w] == 0) {
      pc::TextFile file;
      for (int r = 0; r < kRecords; ++r)
        if (SaveRecord(file, path, record(w, r)) != pc::dos_error::kNone) ::_exit(1);
      ::_exit(0);
    }
  }
  for (const pid_t writer : writers) {
    int status = 0;
    ::waitpid(writer, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
  }
  std::multiset<std::string> expected, found;
  for (int w = 0; w < kWriters; ++w)
    for (int r = 0; r < kRecords; ++r) expected.insert(record(w, r) + "\r");
  std::istringstream lines(LogFileBytes());
  for (std::string line; std::getline(lines, line);) found.insert(line);
  EXPECT_EQ(found, expected);
}

// The message line says once in a run that the file could not be locked; the record is saved
// all the same, and the next prompt covers the note.
TEST_F(UnlockedTest, TheMessageLineSaysSoOnce) {
  const std::string note(kNoLockNote);
  const auto messageLine = [] { return Text(layout::kPromptRow, layout::kPromptColumn, 73); };
  host.Type(key::kF2).Type(key::kEnter);
  Expect([&] { EXPECT_EQ(messageLine(), note + std::string(29 - note.size(), ' ')); });
  host.Type(key::kF2).Type(key::kEnter);
  Expect([&] { EXPECT_EQ(messageLine(), std::string(29, ' ')); });
  RunKeys();
  const std::string record =
      "{QXR 001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}{*Char #1}\r\n";
  EXPECT_EQ(LogFileBytes(), record + record);
}

// Marks the file append-only for the test's lifetime where the file system can (as root on
// ext4, xfs, btrfs); elsewhere the shim plays the kernel's part.
class AppendOnly {
 public:
  explicit AppendOnly(const fs::path& path) : handle_(::open(path.c_str(), O_RDONLY)) {
    int flags = 0;
    if (handle_ >= 0 && ::ioctl(handle_, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_APPEND_FL;
      real_ = ::ioctl(handle_, FS_IOC_SETFLAGS, &flags) == 0;
    }
    if (real_) {
      ::unsetenv("RUNELOOM_SHIM_APPEND_ONLY");
    } else {
      ::setenv("RUNELOOM_SHIM_APPEND_ONLY", path.filename().c_str(), 1);
    }
  }
  ~AppendOnly() {
    int flags = 0;
    if (real_ && ::ioctl(handle_, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_APPEND_FL;
      ::ioctl(handle_, FS_IOC_SETFLAGS, &flags);
    }
    ::unsetenv("RUNELOOM_SHIM_APPEND_ONLY");
    if (handle_ >= 0) ::close(handle_);
  }
  AppendOnly(const AppendOnly&) = delete;
  AppendOnly& operator=(const AppendOnly&) = delete;
  bool Real() const { return real_; }

 private:
  int handle_;
  bool real_ = false;
};

TEST_F(UnlockedTest, AnAppendOnlyFileIsSavedTo) {
  WriteLogFile("earlier\r\n");
  const AppendOnly appendOnly(dir_ / "brelv.out");
  std::cout << (appendOnly.Real() ? "the file system marked brelv.out append-only\n"
                                  : "the shim plays the append-only file\n");
  if (appendOnly.Real()) {
    const int handle = ::open((dir_ / "brelv.out").c_str(), O_WRONLY);
    EXPECT_LT(handle, 0) << "an append-only file opened for writing in place";
    if (handle >= 0) ::close(handle);
  }
  host.Type(key::kF2).Type(key::kEnter);
  RunKeys();
  EXPECT_EQ(LogFileBytes(),
            "earlier\r\n{QXR 001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}{*Char #1}\r\n");
}

}  // namespace
