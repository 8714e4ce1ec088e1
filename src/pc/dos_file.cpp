#include "pc/dos_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace pc {
namespace {

constexpr std::size_t kMaxPathLength = 79;

std::uint16_t DosErrorFor(int hostError) {
  switch (hostError) {
    case ENOENT:
      return dos_error::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return dos_error::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return dos_error::kTooManyOpenFiles;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EIO:
      return dos_error::kDiskWriteError;
    default:
      return dos_error::kAccessDenied;
  }
}

std::uint16_t Fail(TextFile& file, int hostError) {
  file.hostError = hostError;
  return DosErrorFor(hostError);
}

// Writes all of data at offset; false with errno set when the system stores less.
bool WriteAllAt(int handle, const std::string& data, std::int64_t offset) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::pwrite(handle, data.data() + done, data.size() - done,
                               static_cast<off_t>(offset + static_cast<std::int64_t>(done)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// How long a save waits for another program's save to finish: a save holds the lock for
// milliseconds; a lock held longer belongs to something stuck, and the save fails instead of
// hanging the editor.
constexpr auto kLockWait = std::chrono::seconds(10);
constexpr auto kLockPoll = std::chrono::milliseconds(2);
// Opening again after the file was replaced or removed while this save waited for its lock.
constexpr int kOpenAttempts = 50;

FileStepHook stepHook = nullptr;

// Late write errors (a full disk on some file systems) show here rather than at the close,
// while the file can still be put back. Devices and pipes cannot be synchronised; that is fine.
bool SyncToDisk(int handle) {
  if (::fsync(handle) == 0) return true;
  return errno == EINVAL || errno == EROFS || errno == ENOTSUP;
}

void ResetOpenState(TextFile& file) {
  file.handle = -1;
  file.created = false;
  file.writeAt = file.lengthBefore = 0;
  file.tailBefore.clear();
  file.pending.clear();
}

void Reached(FileStep step) {
  if (stepHook) stepHook(step);
}

// An exclusive lock on the open file, waiting for another holder up to kLockWait. A file
// system without locks (some network mounts) cannot coordinate anyway: the save goes ahead.
bool Lock(int handle) {
  const auto deadline = std::chrono::steady_clock::now() + kLockWait;
  for (;;) {
    if (::flock(handle, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP;
    if (std::chrono::steady_clock::now() >= deadline) return false;  // errno: EWOULDBLOCK
    std::this_thread::sleep_for(kLockPoll);
  }
}

// Whether the name still leads to the open file: another program may have removed the file
// (its failed first save) or put another in its place while this one waited for the lock.
bool StillNamed(int handle, const std::string& name) {
  struct stat open {
  }, named{};
  return ::fstat(handle, &open) == 0 && ::stat(name.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

std::uint16_t CloseAndFail(TextFile& file, int handle, int hostError) {
  ::close(handle);
  ResetOpenState(file);
  return Fail(file, hostError);
}

// Under the lock: where the lines go, and what a failure must put back.
std::uint16_t FindTheEnd(TextFile& file, int handle, bool created) {
  struct stat info {};
  if (::fstat(handle, &info) != 0) return CloseAndFail(file, handle, errno);
  ResetOpenState(file);
  file.handle = handle;
  const std::int64_t length = S_ISREG(info.st_mode) ? static_cast<std::int64_t>(info.st_size) : 0;
  // Made here but written to by another program before this one got the lock: no longer ours
  // to remove.
  file.created = created && length == 0;
  file.lengthBefore = length;
  file.writeAt = length;
  // Only the last 128 bytes are looked at, whatever the size of the file.
  const std::int64_t tailStart = std::max<std::int64_t>(0, length - kEndOfFileSearchLength);
  std::string tail(static_cast<std::size_t>(length - tailStart), '\0');
  const ssize_t got = ::pread(handle, tail.data(), tail.size(), static_cast<off_t>(tailStart));
  if (got < 0) return CloseAndFail(file, handle, errno);
  tail.resize(static_cast<std::size_t>(got));
  const auto mark = tail.find(kEndOfFileMark);
  if (mark != std::string::npos) {
    file.writeAt = tailStart + static_cast<std::int64_t>(mark);
    file.tailBefore = tail.substr(mark);
  }
  Reached(FileStep::kLocked);
  return dos_error::kNone;
}

// Opens the file for writing under the lock. mayCreate: a missing file is created, never by
// following a symbolic link, and a file that appears meanwhile is opened instead.
std::uint16_t OpenLocked(TextFile& file, bool mayCreate) {
  if (file.handle >= 0) CloseFile(file);
  int lastError = ENOENT;
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    bool created = false;
    int handle = -1;
    if (mayCreate) {
      handle = ::open(file.name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      created = handle >= 0;
      if (handle < 0 && errno != EEXIST) return Fail(file, errno);
    }
    if (handle < 0) handle = ::open(file.name.c_str(), O_RDWR | O_CLOEXEC);
    if (handle < 0) {
      lastError = errno;
      if (mayCreate && errno == ENOENT) continue;  // removed again in between, or a dangling link
      return Fail(file, errno);
    }
    Reached(FileStep::kOpened);
    if (!Lock(handle)) return CloseAndFail(file, handle, errno);
    if (StillNamed(handle, file.name)) return FindTheEnd(file, handle, created);
    ::close(handle);
    lastError = ENOENT;
    if (!mayCreate && ::access(file.name.c_str(), F_OK) != 0) return Fail(file, ENOENT);
  }
  return Fail(file, lastError);
}

// Puts the file back as it was before the open. Best effort: the bytes written back were
// there before, so they need no new space. A file made by this save is removed while the lock
// is still held; a program waiting for it then finds the name gone and opens again.
void RestoreEarlierContent(TextFile& file) {
  const int savedErrno = errno;
  if (file.created) {
    ::unlink(file.name.c_str());
  } else {
    [[maybe_unused]] const int cut = ::ftruncate(file.handle, static_cast<off_t>(file.writeAt));
    WriteAllAt(file.handle, file.tailBefore, file.writeAt);
    [[maybe_unused]] const int restored =
        ::ftruncate(file.handle, static_cast<off_t>(file.lengthBefore));
  }
  errno = savedErrno;
}

// Cuts an end-of-file mark and what follows it, then writes the lines at the end in one call:
// the file never holds the new lines followed by old bytes.
bool WriteAtTheEnd(TextFile& file) {
  if (file.writeAt < file.lengthBefore) {
    if (::ftruncate(file.handle, static_cast<off_t>(file.writeAt)) != 0) return false;
    Reached(FileStep::kCut);
  }
  if (!WriteAllAt(file.handle, file.pending, file.writeAt)) return false;
  Reached(FileStep::kWritten);
  if (!SyncToDisk(file.handle)) return false;
  Reached(FileStep::kSynced);
  return true;
}

}  // namespace

std::uint16_t AssignFile(TextFile& file, std::string_view name) {
  ResetOpenState(file);
  file.name = std::string(name);
  file.hostError = 0;
  return dos_error::kNone;
}

std::uint16_t RewriteFile(TextFile& file) { return OpenLocked(file, true); }

std::uint16_t AppendFile(TextFile& file) { return OpenLocked(file, false); }

std::uint16_t WriteFileLine(TextFile& file, std::string_view text) {
  if (file.handle < 0) return dos_error::kFileNotOpen;
  file.pending.append(text);
  file.pending.append("\r\n");
  return dos_error::kNone;
}

std::uint16_t CloseFile(TextFile& file) {
  if (file.handle < 0) return dos_error::kFileNotOpen;
  std::uint16_t result = dos_error::kNone;
  if (!WriteAtTheEnd(file)) {
    result = Fail(file, errno);
    RestoreEarlierContent(file);
  }
  // The close releases the lock.
  if (::close(file.handle) != 0 && result == dos_error::kNone) result = Fail(file, errno);
  ResetOpenState(file);
  return result;
}

void SetFileStepHook(FileStepHook hook) { stepHook = hook; }

std::string FileErrorReason(const TextFile& file) {
  return file.hostError ? std::strerror(file.hostError) : "no error";
}

std::uint16_t FindFirstEntry(std::string_view name, std::uint8_t attributeMask) {
  (void)attributeMask;  // every kind of entry is looked for; the program asks for all of them
  const std::string path(name.substr(0, kMaxPathLength));
  struct stat info {};
  if (path.empty()) return dos_error::kNoMoreFiles;
  if (::lstat(path.c_str(), &info) != 0) {
    return errno == ENOENT ? dos_error::kNoMoreFiles : DosErrorFor(errno);
  }
  return dos_error::kNone;
}

}  // namespace pc
