/*
 * Loads each listed terminal description with setupterm, writing to /dev/null so no real terminal
 * is needed, and checks that MissingCapability finds nothing to report just for the types marked
 * usable. Each case prints as its type name, and the suite names its cases after those types.
 */
#include "term/curses_session.h"

#include <curses.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <term.h>
#include <unistd.h>

namespace terminal {
namespace {

struct TerminalTypeCase {
  const char* type;
  bool usable;
  friend void PrintTo(const TerminalTypeCase& c, std::ostream* os) { *os << c.type; }
};

class TerminalTypeTest : public testing::TestWithParam<TerminalTypeCase> {};

// The descriptions come with every ncurses installation (ncurses-base).
TEST_P(TerminalTypeTest, FullScreenNeedsCursorAddressing) {
  const int output = open("/dev/null", O_WRONLY);
  ASSERT_GE(output, 0);
  int status = 0;
  // setupterm sets cur_term, which Capability reads through tigetstr; del_curterm then frees it,
  // so each case loads its own description.
  ASSERT_EQ(setupterm(GetParam().type, output, &status), OK) << GetParam().type;
  EXPECT_EQ(!CursesSession::MissingCapability().has_value(), GetParam().usable);
  del_curterm(cur_term);
  close(output);
}

INSTANTIATE_TEST_SUITE_P(Types, TerminalTypeTest,
                         testing::Values(TerminalTypeCase{"xterm-256color", true},
                                         TerminalTypeCase{"tmux-256color", true},
                                         TerminalTypeCase{"linux", true},
                                         TerminalTypeCase{"vt100", true},
                                         TerminalTypeCase{"dumb", false}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so
                           // "xterm-256color" becomes "xterm_256color".
                           std::string name = info.param.type;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

}  // namespace
}  // namespace terminal
