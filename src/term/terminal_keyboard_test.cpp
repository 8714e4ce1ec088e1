// The terminal keyboard reading a real ncurses screen whose input is a pipe, as the front end
// reads the user's terminal.
#include "term/terminal_keyboard.h"

#include <curses.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "pc/bios_keyboard.h"
#include "pc/machine.h"

namespace terminal {
namespace {

class TerminalKeyboardTest : public testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    const char* locale = std::setlocale(LC_ALL, nullptr);
    previousLocale_ = locale ? locale : "C";
    if (!std::setlocale(LC_ALL, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    input_ = fdopen(fds[0], "r");
    writeEnd_ = fds[1];
    output_ = std::fopen("/dev/null", "w");
    ASSERT_TRUE(input_ && output_);
    screen_ = newterm(TerminalType(), output_, input_);
    ASSERT_NE(screen_, nullptr);
    set_term(screen_);
    raw();
    noecho();
    keypad(stdscr, TRUE);
    set_escdelay(0);  // every byte is in the pipe before the read
    keyboard_.emplace();
    pc::ResetMachine();
  }

  // The terminal type: xterm-256color, unless a test is run for several.
  const char* TerminalType() const {
    return testing::UnitTest::GetInstance()->current_test_info()->value_param() ? GetParam()
                                                                                : "xterm-256color";
  }

  void TearDown() override {
    keyboard_.reset();
    if (screen_) {
      endwin();
      delscreen(screen_);
    }
    if (input_) std::fclose(input_);
    if (output_) std::fclose(output_);
    if (writeEnd_ >= 0) close(writeEnd_);
    std::setlocale(LC_ALL, previousLocale_.c_str());
  }

  void Send(const std::string& bytes) {
    ASSERT_EQ(write(writeEnd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    keyboard_->ReadAvailable();
  }

  static std::vector<std::uint16_t> Keys() {
    std::vector<std::uint16_t> keys;
    while (pc::PendingKeystrokes() > 0) keys.push_back(pc::BiosReadKeystroke());
    return keys;
  }

  std::string previousLocale_;
  FILE* input_ = nullptr;
  FILE* output_ = nullptr;
  int writeEnd_ = -1;
  SCREEN* screen_ = nullptr;
  std::optional<TerminalKeyboard> keyboard_;
};

using Codes = std::vector<std::uint16_t>;

TEST_F(TerminalKeyboardTest, BytesThatAreNotCharactersCostOnlyThemselves) {
  struct Case {
    const char* name;
    std::string bytes;
    Codes codes;
  };
  const Case cases[] = {
      {"plain letters", "ab", {0x1E61, 0x3062}},
      {"UTF-8 e acute", "\xC3\xA9", {0x0082}},
      {"a byte UTF-8 never uses",
       "\xF5"
       "ab",
       {0x1E61, 0x3062}},
      {"8-bit Alt+a from a meta-sending terminal",
       "\xE1"
       "ab",
       {0x1E61, 0x3062}},
      {"a broken-off character",
       "\xC3"
       "x",
       {0x2D78}},
      {"FFh, then a letter",
       "\xFF"
       "q",
       {0x1071}},
      {"a sequence after a bad byte", "\x80\x1B[A", {0x4800}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Send(c.bytes);
    EXPECT_EQ(Keys(), c.codes);
  }
}

// The answers to the start-up questions (term/graphics_probe.h) that come after it stopped
// waiting arrive among the keys, and are dropped whole.
TEST_F(TerminalKeyboardTest, LateAnswersToTheStartUpQuestionsTypeNothing) {
  Send(
      "a\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?80;2$y\x1b]4;7;rgb:e5e5/e5e5/e5e5\x1b\\"
      "\x1b]4;0;rgb:0000/0000/0000\a\x1b[?63;1;2;4;22cb");
  EXPECT_EQ(Keys(), (Codes{0x1E61, 0x3062}));
}

TEST_F(TerminalKeyboardTest, ACharacterSplitAcrossReadsArrivesOnce) {
  Send("\xC3");
  EXPECT_EQ(Keys(), Codes{});
  Send(
      "\xA9"
      "a");
  EXPECT_EQ(Keys(), (Codes{0x0082, 0x1E61}));
}

// Mouse reports in xterm's SGR form reach the receiver in their place among the keys, whether
// the terminal's description names their start (xterm: kmous=\E[<) or not (tmux: \E[M).
TEST_P(TerminalKeyboardTest, MouseReportsArriveInOrderAmongTheKeys) {
  struct Received {
    mouse::Event event;
    std::size_t keysBefore;
  };
  std::vector<Received> received;
  keyboard_->ReceiveMouse([&](const mouse::Event& event) {
    received.push_back({event, pc::PendingKeystrokes()});
    return true;
  });
  Send("a\x1b[<0;5;3Mb\x1b[<32;7;3M\x1b[<0;7;3m\x1b[<65;1;1Mc");
  EXPECT_EQ(Keys(), (Codes{0x1E61, 0x3062, 0x2E63}));
  const std::vector<std::tuple<mouse::Action, int, int, std::size_t>> expected{
      {mouse::Action::kPress, 4, 2, 1},
      {mouse::Action::kDrag, 6, 2, 2},
      {mouse::Action::kRelease, 6, 2, 2},
      {mouse::Action::kWheelDown, 0, 0, 2},
  };
  ASSERT_EQ(received.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const auto& [action, column, row, keysBefore] = expected[i];
    EXPECT_EQ(received[i].event.action, action) << i;
    EXPECT_EQ(received[i].event.column, column) << i;
    EXPECT_EQ(received[i].event.row, row) << i;
    EXPECT_EQ(received[i].keysBefore, keysBefore) << i;
  }
  // A report broken off by a letter: the letter counts, the report is dropped; a right-button
  // report means nothing.
  received.clear();
  Send("\x1b[<0;5x\x1b[<2;5;3M");
  EXPECT_EQ(Keys(), Codes{0x2D78});
  EXPECT_TRUE(received.empty());
}

TEST_P(TerminalKeyboardTest, MouseReportsWithoutAReceiverTypeNothing) {
  Send("\x1b[<0;5;3M\x1b[<64;5;3Ma");
  EXPECT_EQ(Keys(), Codes{0x1E61});
}

// A report the receiver cannot take yet stops the read: what follows waits for the next one.
TEST_P(TerminalKeyboardTest, AHeldReportKeepsWhatFollowsBehindIt) {
  std::vector<mouse::Action> received;
  bool taking = false;
  keyboard_->ReceiveMouse([&](const mouse::Event& event) {
    received.push_back(event.action);
    return taking;
  });
  const std::string bytes = "a\x1b[<0;5;3Mb";
  ASSERT_EQ(write(writeEnd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  EXPECT_TRUE(keyboard_->ReadAvailable().held);
  EXPECT_EQ(Keys(), Codes{0x1E61});
  EXPECT_EQ(received, std::vector<mouse::Action>{mouse::Action::kPress});
  taking = true;
  EXPECT_FALSE(keyboard_->ReadAvailable().held);
  EXPECT_EQ(Keys(), Codes{0x3062});
}

INSTANTIATE_TEST_SUITE_P(TerminalTypes, TerminalKeyboardTest,
                         testing::Values("xterm-256color", "tmux-256color"));

}  // namespace
}  // namespace terminal
