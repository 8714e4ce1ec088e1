/*
 * Drives SgrMouseEvent through a table of reports, each paired with the event it must give or with
 * nothing. The rows cover presses, releases, drags with and without a modifier, both wheels,
 * coordinates past 223, buttons other than the first, and ill-formed parameters or finals. The
 * character tests accept the digits and ';' as parameter characters and only 'M' and 'm' as
 * finals.
 */
#include "term/mouse_report.h"

#include <gtest/gtest.h>

#include <string_view>

namespace terminal {
namespace {

TEST(SgrMouseReport, BecomesAnEventOrNothing) {
  using mouse::Action;
  const struct {
    std::string_view parameters;
    char final;
    std::optional<mouse::Event> expected;
  } kCases[] = {
      {"0;5;3", 'M', mouse::Event{Action::kPress, 4, 2}},
      {"0;5;3", 'm', mouse::Event{Action::kRelease, 4, 2}},
      {"32;7;3", 'M', mouse::Event{Action::kDrag, 6, 2}},
      {"36;7;3", 'M', mouse::Event{Action::kDrag, 6, 2}},  // with Shift
      {"64;40;10", 'M', mouse::Event{Action::kWheelUp, 39, 9}},
      {"65;40;10", 'M', mouse::Event{Action::kWheelDown, 39, 9}},
      {"0;300;200", 'M', mouse::Event{Action::kPress, 299, 199}},  // beyond 223: SGR's point
      {"2;5;3", 'M', std::nullopt},                                // right button
      {"34;5;3", 'M', std::nullopt},                               // right button drag
      {"35;5;3", 'M', std::nullopt},                               // motion, no button
      {"64;5;3", 'm', std::nullopt},
      {"0;5", 'M', std::nullopt},
      {"0;5;3;1", 'M', std::nullopt},
      {"0;0;3", 'M', std::nullopt},
      {";5;3", 'M', std::nullopt},
      {"0;5;3", 'X', std::nullopt},
      {"", 'M', std::nullopt},
  };
  for (const auto& c : kCases) {
    const auto event = SgrMouseEvent(c.parameters, c.final);
    // Presence is asserted first, so the field checks below never read an empty optional; the
    // parameters and final are printed to name the failing row.
    ASSERT_EQ(event.has_value(), c.expected.has_value()) << c.parameters << c.final;
    if (!event) continue;
    EXPECT_EQ(event->action, c.expected->action) << c.parameters << c.final;
    EXPECT_EQ(event->column, c.expected->column) << c.parameters;
    EXPECT_EQ(event->row, c.expected->row) << c.parameters;
  }
}

TEST(SgrMouseReport, CharactersOfAReport) {
  for (const char32_t c : std::u32string_view(U"0123456789;")) EXPECT_TRUE(SgrMouseParameter(c));
  for (const char32_t c : std::u32string_view(U"Mm<a ")) EXPECT_FALSE(SgrMouseParameter(c));
  EXPECT_TRUE(SgrMouseFinal('M'));
  EXPECT_TRUE(SgrMouseFinal('m'));
  EXPECT_FALSE(SgrMouseFinal(';'));
}

}  // namespace
}  // namespace terminal
