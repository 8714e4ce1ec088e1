// The signals that end the program, shared by both front ends. Every signal whose default
// action would end the program at once (hang-up, interrupt, quit, terminate, the user signals,
// the timers, the resource limits, the real-time signals...) only sets a flag here; the front
// end sees it where the program waits for keys and ends the program the normal way, so that
// the terminal is restored and brelv.out, closed after every record, stays whole. The exit
// code is then 128 plus the signal's number, as shells report a process a signal has ended.
// A broken pipe and a file grown past the size limit are ignored: the failed write reports it.
// Crashes (a bad memory access, an abort, a trap, a bad system call) are left to the front
// end's own handlers.
#pragma once

#include <csignal>
#include <optional>

namespace signals {

inline constexpr int kSignalExitBase = 128;

class SignalWatch {
 public:
  SignalWatch();
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // The first signal caught, if any: a second one changes nothing.
  static std::optional<int> Caught();
  // The exit code for the first signal caught, if any.
  static std::optional<int> CaughtExitCode();
  // Adds the watched signals to set (to hold them while the program looks at Caught() before
  // a wait that lets them through).
  static void AddWatched(sigset_t& set);
  // For an end that comes without a signal (the terminal went away without a hang-up).
  static void Raise(int signalNumber);
  // A descriptor that becomes readable once a signal is caught, for a front end whose wait
  // cannot be interrupted by the signal itself; -1 when none could be made.
  static int WakeDescriptor();
};

}  // namespace signals
