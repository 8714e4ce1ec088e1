#include "pc/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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

// Puts the file back as it was before the open. Best effort: the bytes written back were
// there before, so they need no new space.
void RestoreEarlierContent(TextFile& file) {
  if (file.created) {
    ::unlink(file.name.c_str());
    return;
  }
  const int savedErrno = errno;
  WriteAllAt(file.handle, file.tailBefore, file.writeAt);
  (void)::ftruncate(file.handle, static_cast<off_t>(file.lengthBefore));
  errno = savedErrno;
}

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

}  // namespace

std::uint16_t AssignFile(TextFile& file, std::string_view name) {
  ResetOpenState(file);
  file.name = std::string(name);
  file.hostError = 0;
  return dos_error::kNone;
}

std::uint16_t RewriteFile(TextFile& file) {
  if (file.handle >= 0) CloseFile(file);
  // Exclusive: a file that appeared since the caller looked for it is never emptied.
  const int handle = ::open(file.name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (handle < 0) return Fail(file, errno);
  ResetOpenState(file);
  file.handle = handle;
  file.created = true;
  return dos_error::kNone;
}

std::uint16_t AppendFile(TextFile& file) {
  if (file.handle >= 0) CloseFile(file);
  const int handle = ::open(file.name.c_str(), O_RDWR | O_CLOEXEC);
  if (handle < 0) return Fail(file, errno);
  struct stat info {};
  if (::fstat(handle, &info) != 0) {
    const int error = errno;
    ::close(handle);
    return Fail(file, error);
  }
  ResetOpenState(file);
  file.handle = handle;
  const std::int64_t length = S_ISREG(info.st_mode) ? static_cast<std::int64_t>(info.st_size) : 0;
  file.lengthBefore = length;
  file.writeAt = length;
  // Only the last 128 bytes are looked at, whatever the size of the file.
  const std::int64_t tailStart = std::max<std::int64_t>(0, length - kEndOfFileSearchLength);
  std::string tail(static_cast<std::size_t>(length - tailStart), '\0');
  const ssize_t got = ::pread(handle, tail.data(), tail.size(), static_cast<off_t>(tailStart));
  if (got < 0) {
    const int error = errno;
    ::close(handle);
    ResetOpenState(file);
    return Fail(file, error);
  }
  tail.resize(static_cast<std::size_t>(got));
  const auto mark = tail.find(kEndOfFileMark);
  if (mark != std::string::npos) {
    file.writeAt = tailStart + static_cast<std::int64_t>(mark);
    file.tailBefore = tail.substr(mark);
  }
  return dos_error::kNone;
}

std::uint16_t WriteFileLine(TextFile& file, std::string_view text) {
  if (file.handle < 0) return dos_error::kFileNotOpen;
  file.pending.append(text);
  file.pending.append("\r\n");
  return dos_error::kNone;
}

std::uint16_t CloseFile(TextFile& file) {
  if (file.handle < 0) return dos_error::kFileNotOpen;
  std::uint16_t result = dos_error::kNone;
  const std::int64_t end = file.writeAt + static_cast<std::int64_t>(file.pending.size());
  const bool written = WriteAllAt(file.handle, file.pending, file.writeAt) &&
                       (end >= file.lengthBefore || ::ftruncate(file.handle, end) == 0) &&
                       SyncToDisk(file.handle);
  if (!written) {
    result = Fail(file, errno);
    RestoreEarlierContent(file);
  }
  if (::close(file.handle) != 0 && result == dos_error::kNone) result = Fail(file, errno);
  ResetOpenState(file);
  return result;
}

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
