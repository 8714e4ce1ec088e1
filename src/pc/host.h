// What the platform asks of whoever shows the machine and types on it: a front end, or the
// headless host of the tests.
#pragma once

#include <chrono>

namespace pc {

enum class IdleKind {
  kGlance,  // the first empty poll after input: refresh and look, but do not wait
  kWait,    // the program keeps polling: wait for input up to the given time
};

class Host {
 public:
  virtual ~Host() = default;
  // Called when the program asks for a keystroke and none is waiting. The host refreshes the
  // display and hands any input it has to the keyboard (QueueKeystroke, RequestBreak, ...).
  virtual void Idle(IdleKind kind, std::chrono::milliseconds timeout) = 0;
};

}  // namespace pc
