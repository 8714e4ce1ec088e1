#include "editor/values_panel.h"

#include "console/console.h"
#include "editor/glyph_grid.h"
#include "editor/screen_layout.h"
#include "numtext/number_text.h"

ShortString ValueLine(std::uint8_t value) {
  return PadZeros(ConvertBase(10, 16, NumberText(value)), 2) + " h   " + ZeroPadNumber(value, 3) +
         " d";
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
