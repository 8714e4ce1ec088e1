// The terminal's keys fed to the machine's keyboard: everything the terminal has sent is read
// through ncurses, decoded (key_input.h) and queued in order, so no keystroke is lost or
// doubled however fast keys are typed or pasted. Needs ncurses started on the terminal.
#pragma once

#include <csignal>
#include <cwchar>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "mouse/mouse_keys.h"
#include "term/key_input.h"

namespace terminal {

class TerminalKeyboard {
 public:
  // Asks for 8-bit input. Before the first read that finds input, teaches ncurses the
  // xterm-style sequences of modified keys that the terminal's description lacks.
  TerminalKeyboard();

  struct Outcome {
    bool input = false;    // a keystroke or a break reached the machine
    bool resized = false;  // the terminal's size changed
    bool closed = false;   // the terminal went away
    bool held = false;     // a mouse report was held back: nothing after it has been read
  };
  // Reads what has arrived, without waiting.
  Outcome ReadAvailable();
  // Waits for something to arrive, or for a signal that the mask lets through (the caller
  // holds the signals it watches until here, so that none slips in before the wait), then
  // reads it.
  Outcome WaitAndRead(const sigset_t& waitMask);

  // Mouse reports (xterm's SGR form) go here, at the terminal's cell, as they arrive between
  // the keys; without a receiver they are dropped. A receiver that cannot take a report yet
  // (it answers false) keeps it, and reading stops there, so that what came after the report
  // stays behind it until the next read.
  using MouseReceiver = std::function<bool(const mouse::Event&)>;
  void ReceiveMouse(MouseReceiver receiver) { mouseReceiver_ = std::move(receiver); }
  // While shown() says the screen cannot be shown (the terminal is too small), only Esc and
  // Ctrl+C reach the machine: other keys would act unseen, so they are dropped with a bell.
  void PassOnlyEscapeUnless(std::function<bool()> shown) { screenShown_ = std::move(shown); }

 private:
  struct DefinedKey {
    int code;
    KeyPress press;
  };
  struct Event;  // a key code from ncurses, or a character decoded from the terminal's bytes

  void DefineKeys();
  Outcome ReadDefined();
  Event Next();
  std::optional<char32_t> DecodeByte(unsigned char byte);
  void Take(const Event& event, Outcome& outcome);
  void TakeAfterEscape(Outcome& outcome);
  void DropSequence(char32_t introducer, Outcome& outcome);
  void TakeMouseReport(Outcome& outcome);
  KeyInput InputOfKeyCode(int code, bool alt) const;
  static bool IsEscape(const Keystroke& keystroke);
  void Deliver(const KeyInput& input, Outcome& outcome);

  bool keysDefined_ = false;
  std::vector<DefinedKey> defined_;
  int mouseKeyCode_ = -1;  // the code ncurses gives for the start of a mouse report
  MouseReceiver mouseReceiver_;
  std::function<bool()> screenShown_;
  std::mbstate_t decoding_{};  // a character whose first bytes have arrived
};

}  // namespace terminal
