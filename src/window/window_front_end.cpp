#include "window/window_front_end.h"

#include <cstdio>

#include "editor/program.h"
#include "pc/machine.h"
#include "signals/signal_watch.h"
#include "window/window_host.h"

namespace window {

int RunInWindow(const WindowSettings& settings, std::string& error) {
  signals::SignalWatch signalWatch;
  VideoSubsystem video;
  if (!video.Started()) {
    error = video.Error();
    return -1;
  }
  const std::unique_ptr<WindowHost> host = WindowHost::Open(settings, error);
  if (!host) return -1;
  if (host->ScaleNote()) std::fprintf(stderr, "runeloom: %s\n", host->ScaleNote()->c_str());
  pc::ScopedHost attached(*host);
  host->Refresh();
  return RunProgram();
}

}  // namespace window
