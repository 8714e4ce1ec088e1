// What the program printed last, to be left where the user can read it once the full-screen
// view is gone: the sign-off after Esc, "^C" after a break. A front end cannot see the
// console's writes, only the screen, so this compares the screen as the program ends with the
// screen as it stood when the program last waited for a key.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/display.h"

namespace pc {

// The lines written since `before`, as code page 437 bytes, up to the line the cursor ends
// below: from the first row with a changed cell (character or attribute) down to the row above
// the cursor, or to the cursor's row when the cursor stands after text on it. The first line
// starts at its first changed cell; every line ends at its last changed cell; a row without a
// change is an empty line. Nothing when no cell changed above the cursor.
std::vector<std::vector<std::uint8_t>> LastOutput(const DisplayScreen& before,
                                                  const DisplayScreen& after,
                                                  const DisplayCursor& cursor);

// The screen as it stood when the program last waited for a key. A front end calls Remember
// each time the program waits; only a wait counts, since the program also glances at the
// keyboard when it flushes it, in the midst of its output.
class ScreenAtLastWait {
 public:
  void Remember();
  // What the program has written since, as LastOutput gives it.
  std::vector<std::vector<std::uint8_t>> OutputSince() const;

 private:
  DisplayScreen screen_ = ReadDisplayScreen();
  std::optional<std::uint64_t> generation_ = ReadDisplayGenerations().text;
};

// The lines as text, each ending in a line feed: Unicode in UTF-8, or ASCII stand-ins.
std::string LinesText(const std::vector<std::vector<std::uint8_t>>& lines, bool unicode);

}  // namespace pc
