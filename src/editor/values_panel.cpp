#include "editor/values_panel.h"

#include <array>
#include <optional>

#include "console/console.h"
#include "editor/glyph_grid.h"
#include "editor/screen_layout.h"
#include "numtext/number_text.h"

namespace {

ShortString MakeValueLine(std::uint8_t value) {
  return PadZeros(ConvertBase(10, 16, NumberText(value)), 2) + " h   " + ZeroPadNumber(value, 3) +
         " d";
}

}  // namespace

// Made once for each byte asked for, then kept: the panel shows 16 lines after every change to
// the glyph, and a byte's line never changes.
ShortString ValueLine(std::uint8_t value) {
  static std::array<std::optional<ShortString>, 256> made;
  std::optional<ShortString>& line = made[value];
  if (!line) line = MakeValueLine(value);
  return *line;
}

void ShowRowValues() {
  for (std::uint8_t row = 1; row <= pc::kGlyphHeight; ++row) {
    WriteAt(layout::kRowValuesLeft, static_cast<std::uint8_t>(layout::kFirstRowValuesRow + row - 1),
            ValueLine(GlyphRows[row - 1]));
  }
}

void ShowActiveCode(std::uint8_t code) {
  WriteAt(layout::kActiveCodeLeft, layout::kActiveCodeRow, ValueLine(code));
}
