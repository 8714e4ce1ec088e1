#include "window/window_front_end.h"

#include <cstdlib>

#include "editor/program.h"
#include "pc/machine.h"
#include "window/window_host.h"

namespace window {
namespace {

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

}  // namespace

bool DisplayAvailable(std::string& why) {
  if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY")) return true;
  why = "no graphical display: neither DISPLAY nor WAYLAND_DISPLAY is set";
  return false;
}

int RunInWindow(const WindowOptions& options, std::string& error) {
  VideoSubsystem video;
  if (!video.Started()) {
    error = video.Error();
    return -1;
  }
  const std::unique_ptr<WindowHost> host = WindowHost::Open(options.scale, error);
  if (!host) return -1;
  pc::ScopedHost attached(*host);
  host->Refresh();
  return RunProgram();
}

}  // namespace window
