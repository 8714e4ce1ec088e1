/*
 * Checks the probe without a terminal. It covers the layout of the question string, protocol
 * choice from canned answer strings run through ParseTerminalReplies, and the environment cases
 * that allow or block probing.
 */
#include "term/graphics_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "term/kitty_graphics.h"

namespace terminal {
namespace {

TEST(GraphicsProbe, AsksDeviceAttributesLast) {
  for (const bool palette : {false, true}) {
    const std::string questions = ProbeQuestions(palette);
    EXPECT_TRUE(questions.starts_with(KittyQuery()));
    EXPECT_TRUE(questions.ends_with("\x1b[c"));
    // The first occurrence sitting at the last three bytes shows the attributes question appears
    // once, at the end.
    EXPECT_EQ(questions.find("\x1b[c"), questions.size() - 3);
    EXPECT_NE(questions.find("\x1b[16t"), std::string::npos);
    EXPECT_NE(questions.find("\x1b[?80$p"), std::string::npos);
    // The full 16-colour OSC 4 query appears exactly when palette is true.
    EXPECT_EQ(questions.find("\x1b]4;0;?;1;?;2;?;3;?;4;?;5;?;6;?;7;?;8;?;9;?;10;?;11;?;12;?;13;?;"
                             "14;?;15;?\x1b\\") != std::string::npos,
              palette);
  }
}

TEST(GraphicsProbe, ChoosesFromTheAnswers) {
  struct Case {
    std::string name;
    std::string answers;
    GraphicsProtocol protocol;
    bool displayModeSet;
  };
  // The kitty reply wins over a sixel listing. Display mode 2 gives sixel with the flag clear,
  // mode 1 sets the flag, and mode 3 falls back to text.
  const std::vector<Case> cases = {
      {"kitty and sixel: kitty", "\x1b_Gi=31;OK\x1b\\\x1b[?62;4c", GraphicsProtocol::kKitty, false},
      {"sixel", "\x1b[?80;2$y\x1b[?63;4c", GraphicsProtocol::kSixel, false},
      {"sixel in display mode", "\x1b[?80;1$y\x1b[?63;4c", GraphicsProtocol::kSixel, true},
      {"sixel for ever in display mode", "\x1b[?80;3$y\x1b[?63;4c", GraphicsProtocol::kText, false},
      {"neither", "\x1b[?62;1;2c", GraphicsProtocol::kText, false},
  };
  for (const Case& c : cases) {
    const GraphicsSetup setup = ChooseGraphics(ParseTerminalReplies(c.answers));
    EXPECT_EQ(setup.protocol, c.protocol) << c.name;
    EXPECT_EQ(setup.sixelDisplayModeSet, c.displayModeSet) << c.name;
  }
  // The cell-size reply is carried into reportedCell independently of the protocol choice.
  EXPECT_EQ(ChooseGraphics(ParseTerminalReplies("\x1b[6;16;8t\x1b[?62;4c")).reportedCell,
            (CellPixels{8, 16}));
}

TEST(GraphicsProbe, AsksOnlyWherePicturesCanShowAndGoAway) {
  struct Case {
    ProbeEnvironment environment;
    bool wanted;
  };
  // Empty TMUX and STY do not block probing, and neither does a missing TERM. Lacking an alternate
  // screen blocks it even in a plain xterm.
  const std::vector<Case> cases = {
      {{.term = "xterm-256color", .alternateScreen = true}, true},
      {{.tmux = "", .sty = "", .term = "xterm-kitty", .alternateScreen = true}, true},
      {{.term = nullptr, .alternateScreen = true}, true},
      {{.tmux = "/tmp/tmux-0/default,1,0", .term = "xterm-256color", .alternateScreen = true},
       false},
      {{.sty = "123.pts-0", .term = "xterm", .alternateScreen = true}, false},
      {{.term = "screen-256color", .alternateScreen = true}, false},
      {{.term = "tmux-256color", .alternateScreen = true}, false},
      {{.term = "linux", .alternateScreen = true}, false},
      {{.term = "dumb", .alternateScreen = true}, false},
      {{.term = "xterm-256color", .alternateScreen = false}, false},
  };
  // The TERM value, or "(no TERM)" for null, identifies the failing case.
  for (const Case& c : cases)
    EXPECT_EQ(ProbeWanted(c.environment), c.wanted)
        << (c.environment.term ? c.environment.term : "(no TERM)");
}

}  // namespace
}  // namespace terminal
