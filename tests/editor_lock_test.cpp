// A save that must wait for another program's lock on brelv.out: the real editor on the
// headless host, the lock held by the test through a descriptor of its own. The wait gives way
// to the end of the program at once (the front end looks for signals at every glance), and a
// lock held past the wait is a failed save that names its cause.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "editor/glyph_record.h"
#include "editor_fixture.h"
#include "pc/dos_file.h"
#include "pc/program_end.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTerminated = 143;  // 128 + SIGTERM, as a front end ends on it
const std::string kEarlier = "{QXR 065, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}\r\n";
constexpr std::string_view kRecord =
    "{QXR 001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}{*Char #1}";

// Another program's lock on brelv.out for the test's lifetime: a lock on a description of the
// file of its own, which the program's own open does not share.
class LockHeldElsewhere {
 public:
  explicit LockHeldElsewhere(const fs::path& path) : handle_(::open(path.c_str(), O_RDWR)) {
    held_ = handle_ >= 0 && ::flock(handle_, LOCK_EX | LOCK_NB) == 0;
  }
  ~LockHeldElsewhere() {
    if (handle_ >= 0) ::close(handle_);
  }
  LockHeldElsewhere(const LockHeldElsewhere&) = delete;
  LockHeldElsewhere& operator=(const LockHeldElsewhere&) = delete;
  bool Held() const { return held_; }

 private:
  int handle_;
  bool held_ = false;
};

// How many of this process's descriptors lead to the file.
int DescriptorsOf(const fs::path& file) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (fs::equivalent(fs::read_symlink(entry.path(), error), file, error)) ++count;
  }
  return count;
}

class LockWaitTest : public EditorTest {
 protected:
  void TearDown() override {
    pc::SetLockWait(pc::kDefaultLockWait);
    pc::SetFileStepHook(nullptr);
    EditorTest::TearDown();
  }
};

bool waitingForTheLock = false;
void NoteOpened(pc::FileStep step) {
  if (step == pc::FileStep::kOpened) waitingForTheLock = true;
}

// A signal that comes while the save waits ends the program there, as the front end's glance
// sees it, long before the wait would run out: the log window shows the record, not a failure.
TEST_F(LockWaitTest, TheProgramEndsAtOnceWhileTheSaveWaits) {
  WriteLogFile(kEarlier);
  const LockHeldElsewhere lock(dir_ / "brelv.out");
  ASSERT_TRUE(lock.Held());
  waitingForTheLock = false;
  pc::SetFileStepHook(NoteOpened);
  std::string logAtTheEnd;
  host.OnGlance([&logAtTheEnd] {
    if (!waitingForTheLock) return;
    logAtTheEnd = LogRow(layout::kLogBottom);
    throw pc::ProgramEnded{kTerminated};
  });
  host.Type(key::kF2).Type(key::kEnter);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Run(), kTerminated);
  EXPECT_LT(std::chrono::steady_clock::now() - start, pc::kDefaultLockWait)
      << "the end waited for the lock";
  EXPECT_EQ(logAtTheEnd, Padded(kRecord)) << "the program ended only after the save had failed";
  EXPECT_EQ(DescriptorsOf(dir_ / "brelv.out"), 1) << "only the test's own descriptor is open";
  EXPECT_EQ(LogFileBytes(), kEarlier);
}

// A lock held past the wait: the save fails, saying who holds the file, and the editor goes on;
// F2 saves once the lock is gone.
TEST_F(LockWaitTest, ALockHeldTooLongFailsTheSaveAndSaysSo) {
  WriteLogFile(kEarlier);
  pc::SetLockWait(std::chrono::milliseconds(50));
  auto lock = std::make_unique<LockHeldElsewhere>(dir_ / "brelv.out");
  ASSERT_TRUE(lock->Held());
  host.Type(key::kF2).Type(key::kEnter);
  Expect([this, &lock] {
    EXPECT_EQ(LogRow(layout::kLogBottom - 1), Padded(kRecord));
    EXPECT_EQ(LogRow(layout::kLogBottom),
              Padded("Save failed: another program is holding brelv.out (record not saved)"));
    EXPECT_EQ(LogFileBytes(), kEarlier);
    lock.reset();
  });
  host.Type(key::kF2).Type(key::kEnter);
  RunKeys();
  EXPECT_EQ(LogFileBytes(), kEarlier + std::string(kRecord) + "\r\n");
}

}  // namespace
