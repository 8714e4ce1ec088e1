// The pc::Host of the web page: it draws the machine's text screen into the page's canvas and
// feeds the page's keys to the machine, and its mouse as the keys the mouse translation types.
// Waiting for a key suspends the program (Asyncify) and hands control back to the browser until a
// key arrives, the next blink phase shows, or the wait's time is up, so an idle tab runs no code
// between those moments.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "mouse/mouse_keys.h"
#include "pc/display.h"
#include "pc/host.h"
#include "render/vga_text_renderer.h"

namespace web {

// Thrown out of the program's key wait when the page asks for a fresh start (a new font, or the
// start button): the program is left where it stands, and the page starts it again.
struct RestartRequested {};

class WebHost final : public pc::Host {
 public:
  WebHost();

  // Glance: hands the waiting key events to the machine. Wait: the same, then draws the screen
  // and suspends until a key, a blink change that shows, or the timeout. Either returns as soon
  // as a keystroke (or Ctrl+Break) is handed over, leaving later events for the next call.
  void Idle(pc::IdleKind kind, std::chrono::milliseconds timeout) override;

  // Draws a new frame into the page when display memory, the cursor or a blink phase that shows
  // has changed since the last one.
  void Refresh();
  // Forgets the frame shown, so that the next Refresh draws afresh with the blink phases of a
  // new start.
  void Restart();
  // After the program's end: keeps the last screen shown, with its blink, until the page asks
  // for a new start.
  void ShowUntilRestart();

 private:
  using Clock = std::chrono::steady_clock;
  struct ShownFrame {
    pc::DisplayGenerations generations;
    render::BlinkPhases phases;
    render::FrameFacts facts;
  };

  // Hands over the page's events, the held mouse event first: true once a keystroke is handed.
  bool TakeEvents();
  bool DeliverEvents();
  // Types the keys of a mouse event, or holds it (false) while the program has keys of the page
  // still to take or only glances at the keyboard: the translation reads the screen as the
  // program leaves it after every key before the event.
  bool TypeMouse(const mouse::Event& event);
  // Milliseconds until the next blink change that shows, capped at limit.
  int MillisecondsUntilBlink(Clock::time_point now, Clock::time_point limit) const;
  // Draws the screen, then sleeps until an event or the next blink change that shows.
  void ShowAndWait();
  std::chrono::microseconds SinceStart(Clock::time_point now) const;

  // The frame, in the canvas's byte order once drawn. Left unset when made: every frame draws
  // each pixel, and zeroing 1.1 MB would only delay the first.
  std::unique_ptr<render::Argb[]> pixels_;
  std::optional<Clock::time_point> start_;  // of the blink count: the first frame of a run
  std::optional<ShownFrame> shown_;
  mouse::Translator translator_;
  std::optional<mouse::Event> heldMouse_;  // the events after it wait in the page behind it
  std::size_t ownKeysPending_ = 0;         // keys pending when the mouse last typed
  bool waiting_ = false;                   // the program waits for a key, not only glances
};

}  // namespace web
