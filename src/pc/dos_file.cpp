#include "pc/dos_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include "pc/host.h"
#include "pc/machine.h"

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

// One write of the rest of data from done, at offset (or at the end of a file opened for
// appending, without one), tried again when a signal cuts it short: the bytes stored, or -1
// with errno set; a write that stores nothing counts as a full disk.
ssize_t WriteSome(int handle, const std::string& data, std::size_t done,
                  std::optional<std::int64_t> offset) {
  for (;;) {
    const ssize_t n = offset
                          ? ::pwrite(handle, data.data() + done, data.size() - done,
                                     static_cast<off_t>(*offset + static_cast<std::int64_t>(done)))
                          : ::write(handle, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;
    return n > 0 ? n : -1;
  }
}

// Writes all of data at offset; false with errno set when the system stores less.
bool WriteAllAt(int handle, const std::string& data, std::int64_t offset) {
  for (std::size_t done = 0; done < data.size();) {
    const ssize_t n = WriteSome(handle, data, done, offset);
    if (n < 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// How long a save waits for another program's save to finish: a save holds the lock for
// milliseconds; a lock held longer belongs to something stuck, and the save fails instead of
// hanging the editor.
std::chrono::milliseconds lockWait = kDefaultLockWait;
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
  file.appendedAt = -1;
  file.appendedBytes = 0;
}

void Reached(FileStep step) {
  if (stepHook) stepHook(step);
}

// A pause in the wait for the lock. The host glances at its input meanwhile, as the keyboard
// interrupt would go on filling the buffer: a signal, a closed terminal or a lost display ends
// the program from there at once (ProgramEnded), as while the program waits for a key.
void PauseForTheLock() {
  std::this_thread::sleep_for(kLockPoll);
  if (Host* host = TheMachine().host) host->Idle(IdleKind::kGlance, std::chrono::milliseconds(0));
}

enum class LockOutcome { kHeld, kUnavailable, kHeldByAnother, kFailed };

// An exclusive lock on the open file, waiting for another holder up to lockWait. A file system
// without locks (some network mounts) cannot coordinate: the save goes ahead, appending.
LockOutcome Lock(int handle) {
  const auto deadline = std::chrono::steady_clock::now() + lockWait;
  for (;;) {
    if (::flock(handle, LOCK_EX | LOCK_NB) == 0) return LockOutcome::kHeld;
    if (errno == EINTR) continue;
    if (errno == ENOLCK || errno == EINVAL || errno == EOPNOTSUPP) return LockOutcome::kUnavailable;
    if (errno != EWOULDBLOCK) return LockOutcome::kFailed;
    if (std::chrono::steady_clock::now() >= deadline) return LockOutcome::kHeldByAnother;
    PauseForTheLock();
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
  // A named pipe opens, but a record written into it is read by whoever comes, not kept.
  if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) return CloseAndFail(file, handle, ESPIPE);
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

// Takes the lock on a file just opened; an end of the program while it waits closes the file.
std::uint16_t LockOpened(TextFile& file, int handle) {
  LockOutcome outcome = LockOutcome::kFailed;
  try {
    outcome = Lock(handle);
  } catch (...) {
    ::close(handle);
    throw;
  }
  file.lockUnavailable = outcome == LockOutcome::kUnavailable;
  if (outcome == LockOutcome::kHeldByAnother) {
    CloseAndFail(file, handle, EWOULDBLOCK);
    file.heldByAnother = true;
    return dos_error::kLockViolation;
  }
  if (outcome == LockOutcome::kFailed) return CloseAndFail(file, handle, errno);
  return dos_error::kNone;
}

// Opens the file for appending under the lock. mayCreate: a missing file is created, never by
// following a symbolic link, and a file that appears meanwhile is opened instead.
std::uint16_t OpenLocked(TextFile& file, bool mayCreate) {
  if (file.handle >= 0) CloseFile(file);
  file.heldByAnother = false;
  constexpr int kFlags = O_RDWR | O_APPEND | O_CLOEXEC;
  int lastError = ENOENT;
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    bool created = false;
    int handle = -1;
    if (mayCreate) {
      handle = ::open(file.name.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
      created = handle >= 0;
      if (handle < 0 && errno != EEXIST) return Fail(file, errno);
    }
    if (handle < 0) handle = ::open(file.name.c_str(), kFlags);
    if (handle < 0) {
      lastError = errno;
      if (mayCreate && errno == ENOENT) continue;  // removed again in between, or a dangling link
      return Fail(file, errno);
    }
    Reached(FileStep::kOpened);
    if (const std::uint16_t result = LockOpened(file, handle)) return result;
    if (StillNamed(handle, file.name)) return FindTheEnd(file, handle, created);
    ::close(handle);
    lastError = ENOENT;
    if (!mayCreate && ::access(file.name.c_str(), F_OK) != 0) return Fail(file, ENOENT);
  }
  return Fail(file, lastError);
}

// Writes the lines at the end of the file as it is now, in one call where the system takes
// them whole: the kernel places an append, so without a lock too it never lands on another
// program's record. Where the bytes went is kept for putting the file back.
bool Append(TextFile& file) {
  const std::string& data = file.pending;
  while (file.appendedBytes < static_cast<std::int64_t>(data.size())) {
    const auto done = static_cast<std::size_t>(file.appendedBytes);
    const ssize_t n = WriteSome(file.handle, data, done, std::nullopt);
    if (n < 0) return false;
    if (file.appendedAt < 0) {
      const off_t after = ::lseek(file.handle, 0, SEEK_CUR);
      file.appendedAt = after < 0 ? -1 : static_cast<std::int64_t>(after) - n;
    }
    file.appendedBytes += n;
  }
  return true;
}

// The lines take the place of an end-of-file mark and what follows it. Lines at least as long
// as that tail cover it in one write. Shorter ones are written after the file is cut to their
// length, which keeps the mark: a program killed in between leaves the old text and its mark.
// Either way the file never holds the lines followed by old bytes.
bool WriteOverTheMark(TextFile& file) {
  // On Linux, pwrite on a descriptor opened for appending ignores the offset.
  const int flags = ::fcntl(file.handle, F_GETFL);
  if (flags < 0 || ::fcntl(file.handle, F_SETFL, flags & ~O_APPEND) != 0) return false;
  const std::int64_t end = file.writeAt + static_cast<std::int64_t>(file.pending.size());
  if (end < file.lengthBefore) {
    if (::ftruncate(file.handle, static_cast<off_t>(end)) != 0) return false;
    Reached(FileStep::kCut);
  }
  return WriteAllAt(file.handle, file.pending, file.writeAt);
}

// Puts the file back as it was before the open. Best effort: the bytes written back were
// there before, so they need no new space. Only this save's own bytes are taken away, and
// only while nothing follows them. A file made by this save is removed while the lock is
// still held; a program waiting for it then finds the name gone and opens again.
void RestoreEarlierContent(TextFile& file) {
  const int savedErrno = errno;
  struct stat info {};
  const bool known = ::fstat(file.handle, &info) == 0;
  if (file.writeAt < file.lengthBefore) {
    WriteAllAt(file.handle, file.tailBefore, file.writeAt);
    [[maybe_unused]] const int restored =
        ::ftruncate(file.handle, static_cast<off_t>(file.lengthBefore));
  } else if (known && file.appendedAt >= 0 &&
             info.st_size == file.appendedAt + file.appendedBytes) {
    if (file.created && file.appendedAt == 0) {
      ::unlink(file.name.c_str());
    } else {
      [[maybe_unused]] const int cut =
          ::ftruncate(file.handle, static_cast<off_t>(file.appendedAt));
    }
  } else if (known && file.created && info.st_size == 0) {
    ::unlink(file.name.c_str());
  }
  errno = savedErrno;
}

// The lines at the end, or in the place of an end-of-file mark, then on the disk.
bool WriteAtTheEnd(TextFile& file) {
  const bool atMark = file.writeAt < file.lengthBefore;
  if (!(atMark ? WriteOverTheMark(file) : Append(file))) return false;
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
  file.heldByAnother = false;
  file.lockUnavailable = false;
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

void SetLockWait(std::chrono::milliseconds wait) { lockWait = wait; }

std::string FileErrorReason(const TextFile& file) {
  if (file.heldByAnother) return "another program is holding it";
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
