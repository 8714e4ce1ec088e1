/*
 * Turns the parameters and final character of an SGR mouse report into an event. Numbers accepts
 * exactly three non-negative decimal numbers joined by ';', with nothing before, between or after
 * them. SgrMouseEvent masks off the modifier bits and keeps only the first button, its drag, and
 * the wheel. The two character tests let a caller collect a report's text before handing it over.
 */
#include "term/mouse_report.h"

#include <array>
#include <charconv>

namespace terminal {
namespace {

// The button number: bits 0-1 the button, 4 Shift, 8 Meta, 16 Ctrl, 32 motion, 64 the wheel.
constexpr int kModifierBits = 4 | 8 | 16;
constexpr int kFirstButton = 0;
constexpr int kMotion = 32;
constexpr int kWheelUp = 64;
constexpr int kWheelDown = 65;
constexpr char kPressFinal = 'M';
constexpr char kReleaseFinal = 'm';
constexpr std::size_t kParameterCount = 3;

// The three numbers, each at least 1 for the coordinates.
std::optional<std::array<int, kParameterCount>> Numbers(std::string_view text) {
  std::array<int, kParameterCount> numbers{};
  for (std::size_t i = 0; i < kParameterCount; ++i) {
    // from_chars fails on an empty field or a leading ';' (so ";5;3" is refused) and on a number
    // too large for int; a '-' sign it accepts is refused by the check below.
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), numbers[i]);
    if (status != std::errc{} || numbers[i] < 0) return std::nullopt;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    const bool last = i + 1 == kParameterCount;
    // The last number must end the text and the others must not: "0;5" runs out early, and
    // "0;5;3;1" has ";1" left over.
    if (last != text.empty()) return std::nullopt;
    if (!last) {
      if (text.front() != ';') return std::nullopt;
      text.remove_prefix(1);
    }
  }
  // Coordinates are 1-based in the report, so 0 is refused before the subtraction below.
  if (numbers[1] < 1 || numbers[2] < 1) return std::nullopt;
  return numbers;
}

}  // namespace

std::optional<mouse::Event> SgrMouseEvent(std::string_view parameters, char final) {
  if (final != kPressFinal && final != kReleaseFinal) return std::nullopt;
  const auto numbers = Numbers(parameters);
  if (!numbers) return std::nullopt;
  // Modifiers are ignored: 36 is 32 | 4, Shift with motion, and leaves 32, a drag.
  const int button = (*numbers)[0] & ~kModifierBits;
  const int column = (*numbers)[1] - 1, row = (*numbers)[2] - 1;
  const bool release = final == kReleaseFinal;
  std::optional<mouse::Action> action;
  if (button == kFirstButton) action = release ? mouse::Action::kRelease : mouse::Action::kPress;
  if (button == (kFirstButton | kMotion) && !release) action = mouse::Action::kDrag;
  if (button == kWheelUp && !release) action = mouse::Action::kWheelUp;
  if (button == kWheelDown && !release) action = mouse::Action::kWheelDown;
  if (!action) return std::nullopt;
  return mouse::Event{*action, column, row};
}

bool SgrMouseParameter(char32_t character) {
  return (character >= '0' && character <= '9') || character == ';';
}

bool SgrMouseFinal(char32_t character) {
  return character == kPressFinal || character == kReleaseFinal;
}

}  // namespace terminal
