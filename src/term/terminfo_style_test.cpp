#include "term/terminfo_style.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <term.h>
#include <unistd.h>

#include <string>

namespace terminal {
namespace {

// The terminal description loaded as ncurses would load it, without starting ncurses.
bool LoadDescription(const char* type) {
  int status = 0;
  return setupterm(type, STDOUT_FILENO, &status) == OK;
}

std::string Change(TerminfoStyle& style, const std::optional<CellStyle>& from, const CellStyle& to,
                   ColourDepth depth) {
  std::string out;
  style.AppendChange(out, from, to, depth);
  return out;
}

struct Case {
  const char* what;
  const char* type;
  ColourDepth depth;
  std::optional<CellStyle> from;
  CellStyle to;
  const char* expected;
};

// From an unknown state everything is set; after that only what changed, unless an attribute
// goes off, which takes all off first. Colours by the description's own strings: 256-colour
// indices, the 16 colours' bright ones as 90-97, and the legacy setf order where only it is
// there.
TEST(TerminfoStyle, SendsWhatChangedAsTheDescriptionSays) {
  constexpr CellStyle kGreyOnBlack{248, 16, false, false, false};
  constexpr CellStyle kWhiteOnBlack{231, 16, false, false, false};
  const Case cases[] = {
      {"unknown state", "xterm-256color", ColourDepth::k256, std::nullopt, kGreyOnBlack,
       "\x1b(B\x1b[m\x1b[38;5;248m\x1b[48;5;16m"},
      {"foreground only", "xterm-256color", ColourDepth::k256, kGreyOnBlack, kWhiteOnBlack,
       "\x1b[38;5;231m"},
      {"nothing", "xterm-256color", ColourDepth::k256, kGreyOnBlack, kGreyOnBlack, ""},
      {"blink on", "xterm-256color", ColourDepth::k256, kGreyOnBlack,
       CellStyle{248, 16, false, true, false}, "\x1b[5m"},
      {"blink off", "xterm-256color", ColourDepth::k256, CellStyle{248, 16, false, true, false},
       kGreyOnBlack, "\x1b(B\x1b[m\x1b[38;5;248m\x1b[48;5;16m"},
      {"16 colours, bright", "xterm-16color", ColourDepth::kSixteen, std::nullopt,
       CellStyle{15, 1, false, false, false}, "\x1b(B\x1b[m\x1b[97m\x1b[41m"},
      {"8 colours, bold", "xterm", ColourDepth::kEight, std::nullopt,
       CellStyle{7, 0, true, false, false}, "\x1b(B\x1b[m\x1b[1m\x1b[37m\x1b[40m"},
      {"no colours, reverse", "vt100", ColourDepth::kNone, std::nullopt,
       CellStyle{0, 0, false, false, true}, "\x1b[m\x0f$<2>\x1b[7m$<2>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!LoadDescription(c.type)) GTEST_SKIP() << "skipped: no terminal description " << c.type;
    {
      TerminfoStyle style;
      EXPECT_EQ(Change(style, c.from, c.to, c.depth), c.expected);
    }
    del_curterm(cur_term);
  }
}

}  // namespace
}  // namespace terminal
