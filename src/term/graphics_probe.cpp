/*
 * ProbeQuestions builds one string of queries, with Device Attributes last. AskTerminal sends it
 * and returns the due time. ReadTerminalAnswers accumulates standard input and reparses all of it
 * after each read. It stops at the Device Attributes answer, the due time, kLongestAnswers bytes,
 * or a read error. ChooseGraphics then picks the protocol from the parsed replies. ProbeWanted
 * decides from the environment alone whether to send any of this.
 */
#include "term/graphics_probe.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

#include "term/curses_session.h"
#include "term/kitty_graphics.h"

namespace terminal {
namespace {

using Clock = std::chrono::steady_clock;

// The cell size in pixels (CSI 16 t) and the sixel display mode (DECRQM ?80).
constexpr std::string_view kCellAndModeQuestions = "\x1b[16t\x1b[?80$p";
constexpr std::string_view kAttributesQuestion = "\x1b[c";
// These are the mode values in the reply to the sixel display mode question: 1 is set, 3 is
// permanently set.
constexpr int kModeSet = 1, kModePermanentlySet = 3;
constexpr std::size_t kReadSize = 256;
constexpr std::size_t kLongestAnswers = 4096;  // more is not an answer: stop reading

// A null value means the variable is unset.
bool Starts(const char* value, std::string_view prefix) {
  return value != nullptr && std::string_view(value).starts_with(prefix);
}

// An empty variable counts as unset, so TMUX="" does not stop the probe.
bool Set(const char* value) { return value != nullptr && value[0] != '\0'; }

}  // namespace

// With palette set, one OSC 4 asks for every named colour as ";n;?" pairs, ended by ST.
std::string ProbeQuestions(bool palette) {
  std::string questions(KittyQuery());
  questions += kCellAndModeQuestions;
  if (palette) {
    questions += "\x1b]4";
    for (std::size_t colour = 0; colour < kNamedColours; ++colour)
      questions += ';' + std::to_string(colour) + ";?";
    questions += "\x1b\\";
  }
  questions += kAttributesQuestion;
  return questions;
}

GraphicsSetup ChooseGraphics(const TerminalReplies& replies) {
  GraphicsSetup setup;
  setup.reportedCell = replies.cell;
  setup.palette = replies.palette;
  // Kitty is chosen even when Device Attributes also list sixel.
  if (replies.kittyGraphics) {
    setup.protocol = GraphicsProtocol::kKitty;
  } else if (replies.Sixel()) {
    setup.protocol = GraphicsProtocol::kSixel;
    // The flag is set only for mode 1. Mode 3 switches to text and leaves the flag false.
    setup.sixelDisplayModeSet = replies.sixelDisplayMode == kModeSet;
    // Permanently set, the images would go to the screen's corner: no pictures then.
    if (replies.sixelDisplayMode == kModePermanentlySet) setup.protocol = GraphicsProtocol::kText;
  }
  return setup;
}

bool ProbeWanted(const ProbeEnvironment& environment) {
  if (Set(environment.tmux) || Set(environment.sty)) return false;
  if (Starts(environment.term, "screen") || Starts(environment.term, "tmux") ||
      Starts(environment.term, "linux") || Starts(environment.term, "dumb"))
    return false;
  return environment.alternateScreen;
}

GraphicsSetup ProbeTerminal(bool palette, std::chrono::milliseconds deadline) {
  return ReadTerminalAnswers(AskTerminal(palette, deadline));
}

Clock::time_point AskTerminal(bool palette, std::chrono::milliseconds deadline) {
  CursesSession::Send(ProbeQuestions(palette));
  return Clock::now() + deadline;
}

GraphicsSetup ReadTerminalAnswers(Clock::time_point end) {
  std::string answers;
  TerminalReplies replies;
  while (!replies.deviceAttributesSeen && answers.size() < kLongestAnswers) {
    // Rounding up keeps a sub-millisecond remainder as a 1 ms wait instead of ending the loop.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) break;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&input, 1, static_cast<int>(left.count()));
    // A signal restarts the wait with the remaining time recomputed.
    if (ready < 0 && errno == EINTR) continue;
    // A timeout, a poll error or an event without readable data ends the reading.
    if (ready <= 0 || !(input.revents & POLLIN)) break;
    std::array<char, kReadSize> buffer{};
    const ssize_t count = read(STDIN_FILENO, buffer.data(), buffer.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    answers.append(buffer.data(), static_cast<std::size_t>(count));
    // The whole buffer is parsed again because an answer can be split across reads.
    replies = ParseTerminalReplies(answers);
  }
  // Partial answers are discarded here, including any kitty reply or cell size.
  if (!replies.deviceAttributesSeen) return {};  // no answer in time: no pictures
  return ChooseGraphics(replies);
}

}  // namespace terminal
