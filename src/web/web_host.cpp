#include "web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <span>

#include "pc/bios_keyboard.h"
#include "web/page_contract.h"
#include "web/web_keyboard.h"

namespace web {
namespace {

constexpr int kKeyFieldSize = 32;  // longer codes and keys than any the table knows
constexpr int kNoEvent = -1;
using namespace contract;  // how the page packs an event's flags
constexpr int kSleepForever = -1;

// The bridge to the page (src/web/page.js); everything the browser does happens there.
// clang-format off
EM_JS(int, web_take_key_event, (char* code, int codeSize, char* key, int keySize), {
  return Module.runeloom.takeKeyEvent(code, codeSize, key, keySize);
});
EM_JS(int, web_restart_requested, (), { return Module.runeloom.restartRequested() ? 1 : 0; });
EM_JS(void, web_present, (const void* pixels, int width, int height), {
  Module.runeloom.present(pixels, width, height);
});
EM_ASYNC_JS(int, web_wait, (int milliseconds), {
  return await Module.runeloom.waitForInput(milliseconds);
});
// clang-format on

pc::KeyModifiers ModifiersOf(int flags) {
  return {.shift = (flags & kFlagShift) != 0,
          .ctrl = (flags & kFlagCtrl) != 0,
          .alt = (flags & kFlagAlt) != 0,
          .capsLock = (flags & kFlagCapsLock) != 0,
          .numLock = (flags & kFlagNumLock) != 0};
}

std::optional<mouse::Event> MouseEventOf(int flags) {
  const auto action = static_cast<std::size_t>(flags >> kMouseActionShift & kMouseActionMask);
  if (action >= kMouseActions.size()) return std::nullopt;
  return mouse::Event{kMouseActions[action].action, flags >> kMouseColumnShift & kMouseCellMask,
                      flags >> kMouseRowShift & kMouseCellMask};
}

// The canvas takes a pixel as the bytes R, G, B, A, which WebAssembly's little-endian words
// hold as 0xAABBGGRR. The frame is drawn so (rather than converted afterwards, by the page's
// script or here): the page hands its memory to the canvas as it is.
constexpr std::uint32_t CanvasPixelOf(const pc::Rgb& colour) {
  constexpr std::uint32_t kOpaque = 0xFF000000u;
  return kOpaque | std::uint32_t{colour.blue} << 16 | std::uint32_t{colour.green} << 8 |
         std::uint32_t{colour.red};
}
constexpr render::PixelPalette kCanvasPalette = render::MakePixelPalette(CanvasPixelOf);

void CheckRestart() {
  if (web_restart_requested()) throw RestartRequested{};
}

}  // namespace

WebHost::WebHost() : pixels_(new render::Argb[render::kScreenPixels]) {}

// The program polls while it waits for a key; the page sleeps instead until something comes
// (a key, the mouse, a restart) or until the next blink change that shows, however long the
// program's own poll interval, so an idle tab wakes only for blink frames.
void WebHost::Idle(pc::IdleKind kind, std::chrono::milliseconds) {
  CheckRestart();
  waiting_ = kind == pc::IdleKind::kWait;
  ownKeysPending_ = 0;  // the program has taken every key typed before
  // The browser shows the canvas only while the program waits, so a glance draws nothing.
  if (TakeEvents() || kind == pc::IdleKind::kGlance) return;
  for (;;) {
    ShowAndWait();
    CheckRestart();
    if (TakeEvents()) return;
  }
}

void WebHost::ShowAndWait() {
  Refresh();
  const Clock::time_point now = Clock::now();
  const int wait = shown_ && render::UntilNextBlinkChange(SinceStart(now), shown_->facts)
                       ? MillisecondsUntilBlink(now, Clock::time_point::max())
                       : kSleepForever;
  web_wait(wait);
}

void WebHost::ShowUntilRestart() {
  for (;;) {
    ShowAndWait();
    std::array<char, kKeyFieldSize> code{};
    std::array<char, kKeyFieldSize> key{};
    // The program has ended: keys typed before the page knew go nowhere, and must not stay
    // queued, or every wait would end at once.
    while (web_take_key_event(code.data(), kKeyFieldSize, key.data(), kKeyFieldSize) != kNoEvent) {
    }
    if (web_restart_requested()) return;
  }
}

bool WebHost::TakeEvents() {
  if (heldMouse_) {
    const mouse::Event event = *heldMouse_;
    heldMouse_.reset();
    if (TypeMouse(event)) return true;
    if (heldMouse_) return false;  // held still: the events after it wait too
  }
  return DeliverEvents();
}

bool WebHost::TypeMouse(const mouse::Event& event) {
  if (!waiting_ || pc::PendingKeystrokes() != ownKeysPending_) {
    heldMouse_ = event;
    return false;
  }
  const std::size_t typed = translator_.TypeOnMachine(event);
  ownKeysPending_ = pc::PendingKeystrokes();
  return typed > 0;
}

bool WebHost::DeliverEvents() {
  std::array<char, kKeyFieldSize> code{};
  std::array<char, kKeyFieldSize> key{};
  for (;;) {
    const int flags = web_take_key_event(code.data(), kKeyFieldSize, key.data(), kKeyFieldSize);
    if (flags == kNoEvent) return false;
    if (flags & kFlagBlur) {
      ReleaseAllKeys();
      continue;
    }
    if (flags & kFlagMouse) {
      const std::optional<mouse::Event> event = MouseEventOf(flags);
      if (!event) continue;
      if (TypeMouse(*event)) return true;
      if (heldMouse_) return false;
      continue;
    }
    const BrowserKeyEvent event{.down = (flags & kFlagDown) != 0,
                                .code = code.data(),
                                .key = key.data(),
                                .modifiers = ModifiersOf(flags)};
    if (HandleKeyEvent(event)) return true;
  }
}

void WebHost::Refresh() {
  const Clock::time_point now = Clock::now();
  if (!start_) start_ = now;
  const render::BlinkPhases phases = render::BlinkPhasesAt(SinceStart(now));
  const pc::DisplayGenerations generations = pc::ReadDisplayGenerations();
  const bool changed = !shown_ || generations != shown_->generations ||
                       render::BlinkChangeShows(shown_->facts, shown_->phases, phases);
  if (!changed) return;
  const std::span<render::Argb, render::kScreenPixels> frame(pixels_.get(), render::kScreenPixels);
  const render::FrameFacts facts = render::RenderTextScreen(phases, frame, kCanvasPalette);
  web_present(frame.data(), render::kScreenWidth, render::kScreenHeight);
  shown_ = ShownFrame{generations, phases, facts};
}

void WebHost::Restart() {
  start_.reset();
  shown_.reset();
  translator_ = {};
  heldMouse_.reset();
}

std::chrono::microseconds WebHost::SinceStart(Clock::time_point now) const {
  return std::chrono::duration_cast<std::chrono::microseconds>(now - start_.value_or(now));
}

int WebHost::MillisecondsUntilBlink(Clock::time_point now, Clock::time_point limit) const {
  Clock::duration left = limit - now;
  if (shown_) {
    if (const auto untilBlink = render::UntilNextBlinkChange(SinceStart(now), shown_->facts))
      left = std::min<Clock::duration>(left, *untilBlink);
  }
  // Rounded up, so that a wait never ends just before the moment it waits for.
  const auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<int>(std::clamp<std::int64_t>(milliseconds, 1, INT32_MAX));
}

}  // namespace web
