/*
 * Finds what the program wrote last by comparing two screens cell by cell and keeping each changed
 * row's span of changed columns. ScreenAtLastWait holds a copy of the screen and the text
 * generation it was taken at. Remember refreshes that copy only when the generation has moved, and
 * OutputSince compares the copy with the current screen and cursor. LinesText turns the resulting
 * byte lines into text through RowText.
 */
#include "pc/last_output.h"

#include <optional>

#include "pc/shown_text.h"

namespace pc {
namespace {

// Columns of the first and last changed cell of a row, both inclusive.
struct ChangedSpan {
  int first;
  int last;
};

std::optional<ChangedSpan> ChangedSpanOfRow(const DisplayScreen& before, const DisplayScreen& after,
                                            int row) {
  std::optional<ChangedSpan> span;
  for (int column = 0; column < kDisplayColumns; ++column) {
    const std::size_t index = static_cast<std::size_t>(row * kDisplayColumns + column);
    if (before[index] == after[index]) continue;
    // The first change sets both ends, and each later change moves only last.
    if (!span) span = ChangedSpan{column, column};
    span->last = column;
  }
  return span;
}

}  // namespace

std::vector<std::vector<std::uint8_t>> LastOutput(const DisplayScreen& before,
                                                  const DisplayScreen& after,
                                                  const DisplayCursor& cursor) {
  // A cursor at column 0 means the line just ended, so output stops at the row above. Cursor (0,6)
  // gives last row 5, and (17,5) gives 5. Cursor (0,0) gives -1, and nothing is read.
  const int lastRow = cursor.column > 0 ? cursor.row : cursor.row - 1;
  std::vector<std::vector<std::uint8_t>> lines;
  for (int row = 0; row <= lastRow && row < kDisplayRows; ++row) {
    const auto span = ChangedSpanOfRow(before, after, row);
    // Unchanged rows before the first change are skipped. After it, an unchanged row becomes an
    // empty line.
    if (!span && lines.empty()) continue;
    std::vector<std::uint8_t>& line = lines.emplace_back();
    if (!span) continue;
    // Only the first line starts at its first change. Later lines start at column 0 so their
    // indentation is kept.
    const int first = lines.size() == 1 ? span->first : 0;
    for (int column = first; column <= span->last; ++column)
      line.push_back(after[static_cast<std::size_t>(row * kDisplayColumns + column)].character);
  }
  return lines;
}

void ScreenAtLastWait::Remember() {
  const std::uint64_t generation = ReadDisplayGenerations().text;
  // An unchanged text generation means the held copy still matches, so the screen is not read
  // again.
  if (generation_ == generation) return;
  screen_ = ReadDisplayScreen();
  generation_ = generation;
}

std::vector<std::vector<std::uint8_t>> ScreenAtLastWait::OutputSince() const {
  return LastOutput(screen_, ReadDisplayScreen(), ReadDisplayCursor());
}

std::string LinesText(const std::vector<std::vector<std::uint8_t>>& lines, bool unicode) {
  std::string text;
  for (const auto& line : lines) text += RowText(line, unicode) + "\n";
  return text;
}

}  // namespace pc
