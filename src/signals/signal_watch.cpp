#include "signals/signal_watch.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <vector>

namespace signals {
namespace {

// The signals of fixed number whose default action ends the process; the real-time signals
// are added at run time (their range depends on the C library).
constexpr std::array kEndSignals{SIGHUP,    SIGINT,    SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGTERM,
                                 SIGSTKFLT, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGPWR};
// Ignored: the write that raised them fails instead (EPIPE, EFBIG), and the program says so; a
// save over the file-size limit is a failed save like one on a full disk.
constexpr std::array kIgnoredSignals{SIGPIPE, SIGXFSZ};

volatile std::sig_atomic_t caughtSignal = 0;
// The self-pipe: the handler writes a byte (write is async-signal-safe), a waiter polls the
// read end. Both ends non-blocking, so a full pipe never stops the handler.
std::array<int, 2> wakePipe{-1, -1};

struct Saved {
  int signalNumber;
  struct sigaction action;
};
std::vector<Saved> saved;

void OnEndSignal(int signalNumber) {
  if (caughtSignal == 0) caughtSignal = signalNumber;
  if (wakePipe[1] >= 0) {
    const int savedErrno = errno;
    [[maybe_unused]] const ssize_t written = ::write(wakePipe[1], "!", 1);
    errno = savedErrno;
  }
}

void CloseWakePipe() {
  for (int& end : wakePipe) {
    if (end >= 0) ::close(end);
    end = -1;
  }
}

std::vector<int> WatchedSignals() {
  std::vector<int> watched(kEndSignals.begin(), kEndSignals.end());
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) watched.push_back(number);
  return watched;
}

void Install(int signalNumber, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a wait for input returns at once
  Saved previous{signalNumber, {}};
  if (sigaction(signalNumber, &action, &previous.action) == 0) saved.push_back(previous);
}

}  // namespace

SignalWatch::SignalWatch() {
  caughtSignal = 0;
  saved.clear();
  if (::pipe2(wakePipe.data(), O_NONBLOCK | O_CLOEXEC) != 0) wakePipe = {-1, -1};
  for (const int number : WatchedSignals()) Install(number, OnEndSignal);
  for (const int number : kIgnoredSignals) Install(number, SIG_IGN);
}

SignalWatch::~SignalWatch() {
  for (const Saved& entry : saved) sigaction(entry.signalNumber, &entry.action, nullptr);
  saved.clear();
  CloseWakePipe();
}

std::optional<int> SignalWatch::Caught() {
  if (caughtSignal == 0) return std::nullopt;
  return static_cast<int>(caughtSignal);
}

std::optional<int> SignalWatch::CaughtExitCode() {
  if (const auto signal = Caught()) return kSignalExitBase + *signal;
  return std::nullopt;
}

void SignalWatch::AddWatched(sigset_t& set) {
  for (const int number : WatchedSignals()) sigaddset(&set, number);
}

void SignalWatch::Raise(int signalNumber) { OnEndSignal(signalNumber); }

int SignalWatch::WakeDescriptor() { return wakePipe[0]; }

}  // namespace signals
