/*
 * Tests ShortString's stores, edits and reads with tables of cases. Each case is checked against a
 * std::string built from Pattern, so the expected text is the same operation on std::string, cut
 * to min(capacity, 255).
 */
#include "common/short_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A text of length n whose characters all differ from their neighbours, so cuts show where.
std::string Pattern(std::size_t n, char first = 'a') {
  std::string text;
  // With 'a' the text cycles through lowercase letters every 26 characters; with 'A' it uses
  // capitals, so appended text stays distinct from the front.
  for (std::size_t i = 0; i < n; ++i) text += static_cast<char>(first + i % 26);
  return text;
}

TEST(ShortStringStore, ConstructionKeepsTheFirstCharactersThatFit) {
  struct Case {
    std::size_t length;
    std::size_t capacity;
    std::size_t kept;
  };
  // kept is min(length, capacity, 255). {300, 1000, 255} shows that a capacity above 255 still
  // stops at 255, and {10, 0, 0} keeps nothing.
  constexpr Case kCases[] = {{0, 255, 0},     {10, 255, 10},   {255, 255, 255}, {256, 255, 255},
                             {400, 255, 255}, {10, 4, 4},      {4, 4, 4},       {3, 4, 3},
                             {10, 0, 0},      {300, 1000, 255}};
  for (const Case& c : kCases) {
    const std::string text = Pattern(c.length);
    const ShortString s(text, c.capacity);
    EXPECT_EQ(s.ToString(), text.substr(0, c.kept)) << c.length << " into " << c.capacity;
  }
  // The const char* constructor uses the default capacity, so 300 characters keep 255.
  EXPECT_EQ(ShortString(Pattern(300).c_str()).ToString(), Pattern(255));
}

TEST(ShortStringStore, AppendKeepsTheFirstCharacters) {
  struct Case {
    std::size_t before;
    std::size_t added;
    std::size_t capacity;
  };
  constexpr Case kCases[] = {{250, 10, 255}, {255, 1, 255}, {0, 300, 255}, {100, 155, 255},
                             {3, 5, 6},      {8, 1, 6},     {2, 0, 6}};
  for (const Case& c : kCases) {
    const std::string front = Pattern(c.before, 'a');
    const std::string back = Pattern(c.added, 'A');
    ShortString s(front);
    s.Append(back, c.capacity);
    // Mirrors Append's limit. With capacity 6 and 8 characters already stored, the existing text
    // is cut to 6 and nothing is added.
    const std::size_t limit = std::min<std::size_t>(c.capacity, 255);
    EXPECT_EQ(s.ToString(), (front + back).substr(0, limit))
        << c.before << "+" << c.added << " into " << c.capacity;
  }
}

// A default string_view has no characters and a null data pointer; storing it copies nothing
// and must not pass that pointer on (found by fuzzing the input field, whose clearing assigns
// an empty view; the sanitizer build reports the null pointer).
TEST(ShortStringStore, EmptyViewsStoreNothing) {
  ShortString s("abc");
  s.Append(std::string_view{});
  EXPECT_EQ(s, "abc");
  s.Assign(std::string_view{});
  EXPECT_TRUE(s.Empty());
  s.Insert(std::string_view{}, 1);
  EXPECT_TRUE(s.Empty());
}

TEST(ShortStringStore, JoiningOperatorsAndSelfAppendCut) {
  ShortString s(Pattern(200));
  // Appends the string to itself: 200 + 200 is cut to 255, which is the original 200 followed by
  // the first 55 of the copy.
  s.Append(s);
  EXPECT_EQ(s.ToString(), (Pattern(200) + Pattern(200)).substr(0, 255));
  // operator+ takes its left side by value, so the sum is a new string with the same cut.
  EXPECT_EQ((ShortString(Pattern(250)) + Pattern(10, 'A')).Length(), 255u);
  ShortString c("ab");
  c.Append('c');
  EXPECT_EQ(c, "abc");
}

TEST(ShortStringEdit, InsertCutsFromTheEndAndAppendsPastIt) {
  struct Case {
    const char* text;
    const char* inserted;
    std::size_t position;
    std::size_t capacity;
    const char* expected;
  };
  // {"abcd", "XY", 2, 5} builds "aXYbcd" and cuts it to 5. At capacity 4 and position 5 the
  // inserted text is cut away entirely. In empty text, position 3 clamps to the front.
  constexpr Case kCases[] = {{"abcd", "XY", 1, 255, "XYabcd"}, {"abcd", "XY", 3, 255, "abXYcd"},
                             {"abcd", "XY", 5, 255, "abcdXY"}, {"abcd", "XY", 9, 255, "abcdXY"},
                             {"abcd", "XY", 2, 5, "aXYbc"},    {"abcd", "XY", 1, 4, "XYab"},
                             {"abcd", "XY", 5, 4, "abcd"},     {"", "XY", 3, 255, "XY"}};
  for (const Case& c : kCases) {
    ShortString s(c.text);
    s.Insert(c.inserted, c.position, c.capacity);
    EXPECT_EQ(s.ToString(), c.expected)
        << c.inserted << " into " << c.text << " at " << c.position << " cap " << c.capacity;
  }
  ShortString full(Pattern(255));
  full.Insert("XY", 1);
  // The 257 joined characters are cut from the end, leaving "XY" and the first 253.
  EXPECT_EQ(full.ToString(), "XY" + Pattern(253));
}

TEST(ShortStringEdit, DeleteStopsAtTheEnd) {
  struct Case {
    std::size_t position;
    std::size_t count;
    const char* afterDelete;
  };
  // {7, 1} and {100, 3} start past the sixth character and change nothing. {2, 0} deletes nothing.
  // {1, 1000} clips the count to all six.
  constexpr Case kCases[] = {{1, 2, "cdef"},   {3, 2, "abef"},   {5, 9, "abcd"},
                             {6, 1, "abcde"},  {7, 1, "abcdef"}, {100, 3, "abcdef"},
                             {2, 0, "abcdef"}, {1, 1000, ""}};
  for (const Case& c : kCases) {
    ShortString s("abcdef");
    s.Delete(c.position, c.count);
    EXPECT_EQ(s.ToString(), c.afterDelete) << c.position << "," << c.count;
  }
}

TEST(ShortStringRead, AtIsOneBasedAndZeroOutside) {
  const ShortString s("xyz");
  constexpr std::size_t kPositions[] = {0, 1, 2, 3, 4, 255, 1000};
  // Positions 0 and past the length give 0, including 255 on a three-character text.
  constexpr std::uint8_t kExpected[] = {0, 'x', 'y', 'z', 0, 0, 0};
  for (std::size_t i = 0; i < std::size(kPositions); ++i) {
    EXPECT_EQ(s.At(kPositions[i]), kExpected[i]) << kPositions[i];
  }
  EXPECT_EQ(ShortString().At(1), 0);
}

TEST(ShortStringRead, HighBytesArePreserved) {
  std::string all;
  for (int b = 0x80; b <= 0xFF; ++b) all += static_cast<char>(b);
  ShortString s(all);
  ASSERT_EQ(s.Length(), 128u);
  // At returns an unsigned byte, so 0x80..0xFF compare as 128..255 rather than as negative char
  // values.
  for (std::size_t i = 1; i <= s.Length(); ++i) EXPECT_EQ(s.At(i), 0x80 + i - 1) << i;
  // Inserting before position 2 gives 80, B0, DB, 81 and so on. Deleting the first then leaves B0,
  // DB, 81 at the front, with 0xFF still last at length 129.
  s.Insert("\xB0\xDB", 2);
  s.Delete(1, 1);
  EXPECT_EQ(s.At(1), 0xB0);
  EXPECT_EQ(s.At(2), 0xDB);
  EXPECT_EQ(s.At(3), 0x81);
  EXPECT_EQ(s.View().back(), '\xFF');
}

}  // namespace
