#include "window/x11_link.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace window {
namespace {

constexpr const char* kX11Library = "libX11.so.6";

// Xlib's types, opaque here: the program does not build against Xlib's headers.
struct XDisplay;
using OpenDisplay = XDisplay* (*)(const char*);
using CloseDisplay = int (*)(XDisplay*);
using IoErrorHandler = int (*)(XDisplay*);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
struct XErrorEvent;
using ErrorHandler = int (*)(XDisplay*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);

template <typename Function>
Function Symbol(void* library, const char* name) {
  return reinterpret_cast<Function>(::dlsym(library, name));
}

// Xlib exits as soon as the handler returns, so it must not: only async-signal-safe calls, and
// no destructors of objects that may be mid-use.
int OnLostDisplay(XDisplay*) {
  static constexpr char kMessage[] =
      "runeloom: lost the display (the connection to the X server was closed)\n";
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  ::_exit(kLostDisplayExitCode);
}

// A protocol error on a window that is gone harms nothing here (see LetProtocolErrorsPass).
int OnProtocolError(XDisplay*, XErrorEvent*) { return 0; }

// No server there (no socket, nobody listening, a bad name) will not change in a moment; a
// full backlog, an interrupted or reset connection, or a refusal by the server itself (no
// system error: too many clients, say) may.
bool IsTransient(int reason) {
  switch (reason) {
    case ENOENT:
    case ECONNREFUSED:
    case EACCES:
    case ENOTDIR:
      return false;
    default:
      return true;
  }
}

}  // namespace

std::optional<X11Failure> X11ConnectionError() {
  void* library = ::dlopen(kX11Library, RTLD_LAZY | RTLD_LOCAL);
  if (!library) return std::nullopt;
  const auto open = Symbol<OpenDisplay>(library, "XOpenDisplay");
  const auto close = Symbol<CloseDisplay>(library, "XCloseDisplay");
  std::optional<X11Failure> error;
  if (open && close) {
    errno = 0;
    if (XDisplay* display = open(nullptr)) {
      close(display);
    } else {
      const int reason = errno;
      const char* name = std::getenv("DISPLAY");
      error = X11Failure{std::string("cannot connect to X server \"") + (name ? name : "") + "\"" +
                             (reason ? std::string(": ") + std::strerror(reason) : std::string()),
                         IsTransient(reason)};
    }
  }
  ::dlclose(library);
  return error;
}

void LetProtocolErrorsPass() {
  // Kept loaded for the life of the process: the handler is the library's state.
  void* library = ::dlopen(kX11Library, RTLD_LAZY | RTLD_LOCAL);
  if (!library) return;
  if (const auto set = Symbol<SetErrorHandler>(library, "XSetErrorHandler")) set(OnProtocolError);
}

bool EndOnLostDisplay() {
  // Only when SDL has loaded it: loading it here would not make SDL use it.
  void* library = ::dlopen(kX11Library, RTLD_LAZY | RTLD_NOLOAD);
  if (!library) return false;
  const auto set = Symbol<SetIoErrorHandler>(library, "XSetIOErrorHandler");
  if (set) set(OnLostDisplay);
  ::dlclose(library);  // still loaded: SDL holds it
  return set != nullptr;
}

}  // namespace window
