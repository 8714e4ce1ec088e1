// Preloaded (LD_PRELOAD) into the program or a test to stand for file systems this machine
// may lack:
//   RUNELOOM_SHIM_NO_LOCKS=1        flock fails with ENOLCK, as on a network file system
//                                   without locks;
//   RUNELOOM_SHIM_APPEND_ONLY=NAME  a file named NAME (the last part of the path) behaves as
//                                   one with the append-only attribute (chattr +a): opening it
//                                   for writing without O_APPEND fails with EPERM.
// Everything else goes to the C library.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

using OpenFunction = int (*)(const char*, int, ...);
using FlockFunction = int (*)(int, int);

template <typename Function>
Function Next(const char* symbol) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, symbol));
}

// Whether the kernel would refuse this open of an append-only file.
bool RefusedAsAppendOnly(const char* path, int flags) {
  const char* name = std::getenv("RUNELOOM_SHIM_APPEND_ONLY");
  if (!name || (flags & O_ACCMODE) == O_RDONLY || (flags & O_APPEND)) return false;
  const char* slash = std::strrchr(path, '/');
  return std::strcmp(slash ? slash + 1 : path, name) == 0;
}

int Open(const char* symbol, const char* path, int flags, va_list args) {
  const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, mode_t) : 0;
  if (RefusedAsAppendOnly(path, flags)) {
    errno = EPERM;
    return -1;
  }
  return Next<OpenFunction>(symbol)(path, flags, mode);
}

}  // namespace

extern "C" {

int flock(int fd, int operation) {
  if (std::getenv("RUNELOOM_SHIM_NO_LOCKS")) {
    errno = ENOLCK;
    return -1;
  }
  return Next<FlockFunction>("flock")(fd, operation);
}

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int result = Open("open", path, flags, args);
  va_end(args);
  return result;
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int result = Open("open64", path, flags, args);
  va_end(args);
  return result;
}

}  // extern "C"
