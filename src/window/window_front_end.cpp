#include "window/window_front_end.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "editor/program.h"
#include "pc/last_output.h"
#include "pc/machine.h"
#include "pc/shown_text.h"
#include "signals/signal_watch.h"
#include "window/window_host.h"

namespace window {
namespace {

// SDL's wait for events goes on waiting when a signal interrupts it, so a signal would show only
// at the window's next wake-up, seconds later. This thread watches the signal watch's
// descriptor and pushes an event that ends the wait at once; the host then finds the signal.
class SignalWaker {
 public:
  SignalWaker() {
    if (signals::SignalWatch::WakeDescriptor() < 0 || ::pipe2(stop_.data(), O_CLOEXEC) != 0) return;
    thread_ = std::thread([this] { Watch(); });
  }
  ~SignalWaker() {
    if (thread_.joinable()) {
      ::close(stop_[1]);
      thread_.join();
      ::close(stop_[0]);
    }
  }
  SignalWaker(const SignalWaker&) = delete;
  SignalWaker& operator=(const SignalWaker&) = delete;

 private:
  void Watch() {
    std::array<pollfd, 2> watched{
        {{signals::SignalWatch::WakeDescriptor(), POLLIN, 0}, {stop_[0], POLLIN, 0}}};
    for (;;) {
      if (::poll(watched.data(), watched.size(), -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (watched[1].revents != 0) return;  // the window is closing
      if (watched[0].revents != 0) {
        SDL_Event wake{};
        wake.type = SDL_USEREVENT;
        SDL_PushEvent(&wake);
        return;
      }
    }
  }

  std::array<int, 2> stop_{-1, -1};
  std::thread thread_;
};

// Keeps the screen as it stood at each wait for a key on the way to the window, so that what
// the program wrote last (the sign-off after Esc, "^C" after a break) can be written to
// standard output once the window is gone, as a terminal keeps it.
class LastOutputWatch final : public pc::Host {
 public:
  explicit LastOutputWatch(pc::Host& shown) : shown_(shown) {}

  void Idle(pc::IdleKind kind, std::chrono::milliseconds timeout) override {
    if (kind == pc::IdleKind::kWait) atLastWait_.Remember();
    shown_.Idle(kind, timeout);
  }

  std::string Text() const { return pc::LinesText(atLastWait_.OutputSince(), pc::UnicodeLocale()); }

 private:
  pc::Host& shown_;
  pc::ScreenAtLastWait atLastWait_;
};

// Runs the program in the window, then closes the window and writes out what the program wrote
// last.
int RunShown(std::unique_ptr<WindowHost> host) {
  LastOutputWatch watch(*host);
  int exitCode = 0;
  {
    pc::ScopedHost attached(watch);
    host->Refresh();
    exitCode = RunProgram();
  }
  const std::string lastOutput = watch.Text();
  host.reset();
  std::fputs(lastOutput.c_str(), stdout);
  std::fflush(stdout);
  return exitCode;
}

}  // namespace

int RunInWindow(const WindowSettings& settings, std::string& error) {
  signals::SignalWatch signalWatch;
  VideoSubsystem video;
  if (!video.Started()) {
    error = video.Error();
    return -1;
  }
  const SignalWaker waker;
  std::unique_ptr<WindowHost> host = WindowHost::Open(settings, error);
  if (!host) return -1;
  if (host->ScaleNote()) std::fprintf(stderr, "runeloom: %s\n", host->ScaleNote()->c_str());
  return RunShown(std::move(host));
}

}  // namespace window
