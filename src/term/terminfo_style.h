// A cell's look as the terminal's own sequences, from its terminal description: attributes off,
// then bold, blink and reverse video, then the foreground and background colours by number
// (setaf and setab, or the older setf and setb). What the terminal display writes when it sends
// the cells itself instead of through ncurses' screen update (terminal_display.h). Needs the
// terminal description loaded (setupterm, or ncurses started).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "term/cell_style.h"

namespace terminal {

class TerminfoStyle {
 public:
  TerminfoStyle();

  // Appends what changes the terminal's rendition from `from` (nothing known: after a reset of
  // unknown state) to `to`, at a colour depth of terminal colour numbers (not kDirect). Only
  // the colours that changed are sent, unless an attribute goes off, which takes all off.
  void AppendChange(std::string& out, const std::optional<CellStyle>& from, const CellStyle& to,
                    ColourDepth depth);
  // All attributes and colours off: the terminal's default rendition.
  std::string_view Reset() const { return reset_; }

 private:
  const std::string& Colour(bool background, int number);

  std::string reset_, bold_, blink_, reverse_;
  const char* setForeground_ = nullptr;
  const char* setBackground_ = nullptr;
  bool legacyColourOrder_ = false;  // setf and setb: blue is 1 and red 4
  // The colours' sequences as first needed: tiparm is far dearer than a copy.
  std::array<std::array<std::optional<std::string>, 256>, 2> colours_;
};

}  // namespace terminal
