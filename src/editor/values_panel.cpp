#include "editor/values_panel.h"

#include "console/console.h"
#include "editor/glyph_grid.h"
#include "numtext/number_text.h"

namespace {

constexpr std::uint8_t kRowValuesColumn = 20;
constexpr std::uint8_t kFirstRowValuesRow = 3;
constexpr std::uint8_t kActiveCodeColumn = 49;
constexpr std::uint8_t kActiveCodeRow = 17;

}  // namespace

ShortString ValueLine(std::uint8_t value) {
  return PadZeros(ConvertBase(10, 16, NumberText(value)), 2) + " h   " + ZeroPadNumber(value, 3) +
         " d";
}

void ShowRowValues() {
  for (std::uint8_t row = 1; row <= kGlyphRowCount; ++row) {
    WriteAt(kRowValuesColumn, static_cast<std::uint8_t>(kFirstRowValuesRow + row - 1),
            ValueLine(GlyphRows[row - 1]));
  }
}

void ShowActiveCode(std::uint8_t code) {
  WriteAt(kActiveCodeColumn, kActiveCodeRow, ValueLine(code));
}
