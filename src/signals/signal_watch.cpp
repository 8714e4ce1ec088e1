#include "signals/signal_watch.h"

#include <array>
#include <csignal>
#include <vector>

namespace signals {
namespace {

// The signals of fixed number whose default action ends the process; the real-time signals
// are added at run time (their range depends on the C library).
constexpr std::array kEndSignals{SIGHUP,    SIGINT,    SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGTERM,
                                 SIGSTKFLT, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR};

volatile std::sig_atomic_t caughtSignal = 0;

struct Saved {
  int signalNumber;
  struct sigaction action;
};
std::vector<Saved> saved;

void OnEndSignal(int signalNumber) {
  if (caughtSignal == 0) caughtSignal = signalNumber;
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
  for (const int number : WatchedSignals()) Install(number, OnEndSignal);
  Install(SIGPIPE, SIG_IGN);
}

SignalWatch::~SignalWatch() {
  for (const Saved& entry : saved) sigaction(entry.signalNumber, &entry.action, nullptr);
  saved.clear();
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

}  // namespace signals
