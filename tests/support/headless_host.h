// A host without a screen, for tests: it types a script of keystrokes one at a time whenever
// the program waits for input, and runs checks at chosen points of the script. When the
// program waits and the script is used up, it stops the run with HostInputExhausted instead
// of hanging.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <variant>

#include "pc/host.h"

namespace pc {

struct HostInputExhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class HeadlessHost : public Host {
 public:
  // A keystroke typed with the given BIOS shift flags (bit 0 right, bit 1 left Shift).
  HeadlessHost& Type(std::uint16_t code, std::uint8_t shiftFlags = 0);
  // Something to run when the program next waits, before the next keystroke is typed.
  HeadlessHost& Then(std::function<void()> action);
  // Ctrl+Break.
  HeadlessHost& Break();
  // Something to run at every glance (the program looks at its input without waiting, as a
  // front end then looks for signals); it does not use up the script.
  HeadlessHost& OnGlance(std::function<void()> action);

  std::size_t Remaining() const { return script_.size(); }

  void Idle(IdleKind kind, std::chrono::milliseconds timeout) override;

 private:
  struct Keystroke {
    std::uint16_t code;
    std::uint8_t shiftFlags;
  };
  struct BreakRequest {};
  using Step = std::variant<Keystroke, std::function<void()>, BreakRequest>;
  std::deque<Step> script_;
  std::function<void()> onGlance_;
};

}  // namespace pc
