#include "support/headless_host.h"

#include "pc/bios_keyboard.h"
#include "pc/machine.h"

namespace pc {

HeadlessHost& HeadlessHost::Type(std::uint16_t code, std::uint8_t shiftFlags) {
  script_.emplace_back(Keystroke{code, shiftFlags});
  return *this;
}

HeadlessHost& HeadlessHost::Then(std::function<void()> action) {
  script_.emplace_back(std::move(action));
  return *this;
}

HeadlessHost& HeadlessHost::Break() {
  script_.emplace_back(BreakRequest{});
  return *this;
}

HeadlessHost& HeadlessHost::OnGlance(std::function<void()> action) {
  onGlance_ = std::move(action);
  return *this;
}

// A glance (the first empty poll after a key) types nothing: the program's own flushes of the
// keyboard would otherwise swallow the script. Only a program that keeps waiting gets the next
// step.
void HeadlessHost::Idle(IdleKind kind, std::chrono::milliseconds) {
  if (kind == IdleKind::kGlance) {
    if (onGlance_) onGlance_();
    return;
  }
  if (script_.empty()) {
    throw HostInputExhausted(
        "the program is waiting for a keystroke, but the test's keystroke script is used up");
  }
  Step step = std::move(script_.front());
  script_.pop_front();
  if (auto* key = std::get_if<Keystroke>(&step)) {
    QueueKeystroke(key->code, key->shiftFlags);
  } else if (auto* action = std::get_if<std::function<void()>>(&step)) {
    (*action)();
  } else {
    RequestBreak();
  }
}

}  // namespace pc
