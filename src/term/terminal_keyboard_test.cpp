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
#include <vector>

#include "pc/bios_keyboard.h"
#include "pc/machine.h"

namespace terminal {
namespace {

class TerminalKeyboardTest : public testing::Test {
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
    screen_ = newterm("xterm-256color", output_, input_);
    ASSERT_NE(screen_, nullptr);
    set_term(screen_);
    raw();
    noecho();
    keypad(stdscr, TRUE);
    set_escdelay(0);  // every byte is in the pipe before the read
    keyboard_.emplace();
    pc::ResetMachine();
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

TEST_F(TerminalKeyboardTest, ACharacterSplitAcrossReadsArrivesOnce) {
  Send("\xC3");
  EXPECT_EQ(Keys(), Codes{});
  Send(
      "\xA9"
      "a");
  EXPECT_EQ(Keys(), (Codes{0x0082, 0x1E61}));
}

}  // namespace
}  // namespace terminal
