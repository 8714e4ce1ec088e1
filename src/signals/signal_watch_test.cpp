#include "signals/signal_watch.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>

namespace signals {
namespace {

bool HandlerIs(int signalNumber, void (*handler)(int)) {
  struct sigaction current {};
  sigaction(signalNumber, nullptr, &current);
  return current.sa_handler == handler;
}

// Each signal that would end the program is caught and turned into 128 + its number; the
// first one counts.
TEST(SignalWatchTest, EndingSignalsAreCaughtAndTheFirstCounts) {
  for (const int number : {SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGTERM, SIGVTALRM,
                           SIGPROF, SIGXCPU, SIGRTMIN, SIGRTMAX}) {
    SCOPED_TRACE(number);
    SignalWatch watch;
    EXPECT_FALSE(SignalWatch::Caught());
    std::raise(number);
    std::raise(SIGTERM);
    EXPECT_EQ(SignalWatch::Caught(), number);
    EXPECT_EQ(SignalWatch::CaughtExitCode(), kSignalExitBase + number);
  }
}

// A broken pipe and a write past the file-size limit fail the write, which says so: a save
// over the limit is a failed save, not the end of the program.
TEST(SignalWatchTest, BrokenPipeAndFileSizeAreIgnoredAndEverythingIsPutBack) {
  for (const int number : {SIGPIPE, SIGXFSZ}) {
    SignalWatch watch;
    std::raise(number);
    EXPECT_FALSE(SignalWatch::Caught()) << number;
    EXPECT_TRUE(HandlerIs(number, SIG_IGN)) << number;
  }
  for (const int number : {SIGPIPE, SIGXFSZ, SIGUSR1, SIGQUIT, SIGRTMIN})
    EXPECT_TRUE(HandlerIs(number, SIG_DFL)) << number;
}

TEST(SignalWatchTest, RaiseStandsForASignal) {
  SignalWatch watch;
  SignalWatch::Raise(SIGHUP);
  EXPECT_EQ(SignalWatch::CaughtExitCode(), 129);
}

// A front end whose wait a signal cannot interrupt polls this descriptor instead.
TEST(SignalWatchTest, WakeDescriptorTurnsReadableWhenASignalIsCaught) {
  SignalWatch watch;
  pollfd wake{SignalWatch::WakeDescriptor(), POLLIN, 0};
  ASSERT_GE(wake.fd, 0);
  EXPECT_EQ(poll(&wake, 1, 0), 0) << "readable before any signal";
  raise(SIGUSR2);
  EXPECT_EQ(poll(&wake, 1, 0), 1);
  EXPECT_EQ(SignalWatch::CaughtExitCode(), 128 + SIGUSR2);
}

}  // namespace
}  // namespace signals
