// The entry point of runeloom-window.so (see window_module.h).
#include "window/window_module.h"

#include <algorithm>
#include <string>

#include "window/window_front_end.h"

extern "C" __attribute__((visibility("default"))) int runeloom_window_run_1(
    RuneloomWindowRequest* request) {
  // This only checks that the exported function's name and kWindowModuleEntry have the same
  // length.
  static_assert(sizeof(kWindowModuleEntry) == sizeof("runeloom_window_run_1"));
  std::string error;
  const int exitCode = window::RunInWindow(
      {.requestedScale = request->scale, .accelerated = request->accelerated != 0}, error);
  // The message is cut to fit the buffer with room for its terminator; std::string::copy does not
  // append one, so it is written after.
  const std::size_t length = std::min(error.size(), sizeof request->error - 1);
  error.copy(request->error, length);
  request->error[length] = '\0';
  return exitCode;
}
