#include "fontbuild/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace fontbuild {
namespace {

constexpr mode_t kNewFileMode = 0666;  // less the umask, as for any new file
constexpr mode_t kPermissionBits = 07777;
constexpr int kMaxLinks = 40;  // as the kernel's own limit on links followed

std::string Reason(const std::string& path, int error) {
  return path + ": " + std::strerror(error);
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = write(fd, bytes.data(), bytes.size());
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return true;
}

mode_t CurrentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The path that symbolic links at the end of path lead to, a link to nothing included (the
// file is then made where it points); errno ELOOP when they go round.
std::optional<std::string> FollowLinks(std::string path) {
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
    const ssize_t length = readlink(path.c_str(), target.data(), target.size());
    if (length < 0) return std::nullopt;
    const std::string to(target.data(), static_cast<std::size_t>(length));
    path = to.starts_with('/') ? to : DirectoryOf(path) + to;
  }
  errno = ELOOP;
  return std::nullopt;
}

// Through a temporary file beside target, renamed over it; old: the file there now, if any.
std::string Replace(const std::string& path, const std::string& target, const struct stat* old,
                    std::string_view bytes) {
  const std::string dir = DirectoryOf(target);
  std::string temp = dir + "." + target.substr(dir.size()) + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return Reason(path, errno);
  if (old != nullptr) {
    // The old file's owner is kept where allowed (for root); anyone else's file is their own.
    [[maybe_unused]] const int owned = fchown(fd, old->st_uid, old->st_gid);
  }
  const mode_t mode =
      old != nullptr ? old->st_mode & kPermissionBits : kNewFileMode & ~CurrentUmask();
  const bool written = WriteAll(fd, bytes) && fchmod(fd, mode) == 0 && fsync(fd) == 0;
  const int error = errno;
  if (close(fd) != 0 && written) {
    const int closeError = errno;
    unlink(temp.c_str());
    return Reason(path, closeError);
  }
  if (!written) {
    unlink(temp.c_str());
    return Reason(path, error);
  }
  if (std::rename(temp.c_str(), target.c_str()) != 0) {
    const int renameError = errno;
    unlink(temp.c_str());
    return Reason(path, renameError);
  }
  return {};
}

std::string WriteDirectly(const std::string& path, const std::string& target,
                          std::string_view bytes) {
  const int fd = open(target.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Reason(path, errno);
  const bool written = WriteAll(fd, bytes);
  const int error = errno;
  if (close(fd) != 0 && written) return Reason(path, errno);
  return written ? std::string() : Reason(path, error);
}

}  // namespace

std::string WriteWholeFile(const std::string& path, std::string_view bytes) {
  const std::optional<std::string> target = FollowLinks(path);
  if (!target) return Reason(path, errno);
  struct stat info {};
  if (stat(target->c_str(), &info) != 0) {
    if (errno != ENOENT) return Reason(path, errno);
    return Replace(path, *target, nullptr, bytes);
  }
  if (S_ISDIR(info.st_mode)) return Reason(path, EISDIR);
  if (!S_ISREG(info.st_mode)) return WriteDirectly(path, *target, bytes);
  return Replace(path, *target, &info, bytes);
}

}  // namespace fontbuild
