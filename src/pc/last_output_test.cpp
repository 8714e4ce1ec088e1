/*
 * Tests LastOutput on screens that start full of frame characters. Each test writes text into a
 * copy with Write and reads it back through Lines, which trims trailing blanks. The cursor given
 * decides the last row taken, so each case pairs its written rows with a cursor position.
 */
#include "pc/last_output.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace pc {
namespace {

constexpr std::uint8_t kEditorAttribute = 0x1F;
constexpr std::uint8_t kPlainAttribute = 0x07;

// The line as text without its trailing blanks, as a terminal leaves it.
std::string TrimmedText(const std::vector<std::uint8_t>& line) {
  std::string text(line.begin(), line.end());
  // On an all-blank line, find_last_not_of gives npos, and npos + 1 wraps to 0, so everything is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

class LastOutputTest : public ::testing::Test {
 protected:
  LastOutputTest() {
    // A frame character fills each cell, so even a written space counts as a change.
    before_.fill({0xB3, kEditorAttribute});  // a screen full of frame lines
    after_ = before_;
  }

  // Columns advance without wrapping, so text must fit in the row from its starting column.
  void Write(int column, int row, std::string_view text, std::uint8_t attribute) {
    for (const char c : text)
      after_[static_cast<std::size_t>(row * kDisplayColumns + column++)] = {
          static_cast<std::uint8_t>(c), attribute};
  }

  std::vector<std::string> Lines(int cursorColumn, int cursorRow) const {
    std::vector<std::string> texts;
    for (const auto& line : LastOutput(before_, after_, {cursorColumn, cursorRow, 13, 14, true}))
      texts.push_back(TrimmedText(line));
    return texts;
  }

  DisplayScreen before_;
  DisplayScreen after_;
};

TEST_F(LastOutputTest, SignOffOnAClearedScreen) {
  after_.fill({' ', kPlainAttribute});
  Write(0, 1, "Brelvo v1.1", kPlainAttribute);
  // Clearing changes row 0 as well, so row 0 starts the output as a line that is empty once
  // trimmed. Cursor (0,2) ends the output at row 1.
  EXPECT_EQ(Lines(0, 2), (std::vector<std::string>{"", "Brelvo v1.1"}));
}

TEST_F(LastOutputTest, BreakMarkWrittenIntoTheEditorScreen) {
  Write(10, 5, "^C", kEditorAttribute);
  // Only row 5 changed, from column 10, and cursor (0,6) stops at row 5, so the single line is the
  // mark itself.
  EXPECT_EQ(Lines(0, 6), (std::vector<std::string>{"^C"}));
}

TEST_F(LastOutputTest, TextWithoutLineEndAndRowsBetween) {
  Write(4, 3, "first", kPlainAttribute);
  Write(0, 5, "^C at the cursor", kPlainAttribute);
  // Unchanged row 4 becomes an empty line. Cursor column 17 brings row 5 in, although no line end
  // follows it.
  EXPECT_EQ(Lines(17, 5), (std::vector<std::string>{"first", "", "^C at the cursor"}));
}

TEST_F(LastOutputTest, NothingWhenNothingChangedAboveTheCursor) {
  EXPECT_TRUE(Lines(0, 6).empty());
  Write(0, 20, "below", kPlainAttribute);
  // A change below the cursor is ignored. Cursor (0,0) makes the last row -1.
  EXPECT_TRUE(Lines(0, 6).empty());
  EXPECT_TRUE(Lines(0, 0).empty());
}

TEST_F(LastOutputTest, AttributeChangeAloneCounts) {
  // Only the attribute of row 2, column 0 changes, yet the line carries that cell's unchanged
  // character.
  after_[static_cast<std::size_t>(2 * kDisplayColumns)].attribute = kPlainAttribute;
  const auto lines = LastOutput(before_, after_, {0, 3, 13, 14, true});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], std::vector<std::uint8_t>{0xB3});
}

}  // namespace
}  // namespace pc
