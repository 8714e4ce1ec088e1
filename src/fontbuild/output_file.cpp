#include "fontbuild/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace fontbuild {
namespace {

constexpr mode_t kNewFileMode = 0666;  // less the umask, as for any new file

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

}  // namespace

std::string WriteWholeFile(const std::string& path, std::string_view bytes) {
  const std::size_t slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temp = dir + "." + name + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) return Reason(path, errno);
  const bool written =
      WriteAll(fd, bytes) && fchmod(fd, kNewFileMode & ~CurrentUmask()) == 0 && fsync(fd) == 0;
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
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    const int renameError = errno;
    unlink(temp.c_str());
    return Reason(path, renameError);
  }
  return {};
}

}  // namespace fontbuild
