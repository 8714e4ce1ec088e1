/*
 * Checks what ParseRecordLine decides, and the problem text it gives, for record, note and
 * malformed lines. It then runs ApplyRecords over in-memory text opened with fmemopen, starting
 * each run from StandardBuiltFont. Helpers build the lines: Sixteen makes the row part and Record
 * a whole record whose sixteen rows hold one value. Filled and GlyphOf turn the expected glyph and
 * the built glyph into 16-row arrays that can be compared. Each file case states the glyphs it
 * must change, the number of records applied and the lines reported as malformed.
 */
#include "fontbuild/records.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "fontbuild/font_layers.h"

namespace fontbuild {
namespace {

// A well-formed record for code 065; kARows repeats its sixteen row values as numbers so the
// parsed rows can be compared.
constexpr const char* kA =
    "{QXR 065, 0, 0, 16, 56, 108, 198, 198, 254, 198, 198, 198, 198, 0, 0, 0, 0}";
constexpr std::array<std::uint8_t, 16> kARows = {0,   0,   16,  56,  108, 198, 198, 254,
                                                 198, 198, 198, 198, 0,   0,   0,   0};

// Sixteen("1") gives ", 1" sixteen times. Cases drop its first three characters with substr(3) to
// put another first row value in place, or drop six with substr(6) to replace the first two.
std::string Sixteen(const std::string& value) {
  std::string text;
  for (int i = 0; i < 16; ++i) text += ", " + value;
  return text;
}

struct LineCase {
  std::string line;
  LineKind kind;
  std::string problem;
};

TEST(RecordLineTest, ClassifiesEachKindOfLine) {
  const LineCase kCases[] = {
      {kA, LineKind::kRecord, ""},
      {std::string(kA) + "{*Char #65}", LineKind::kRecord, ""},
      {"{QXR 000" + Sixteen("0") + "}", LineKind::kRecord, ""},
      {"{QXR 255" + Sixteen("255") + "}", LineKind::kRecord, ""},
      {"", LineKind::kNote, ""},
      {"a note {QXR 065}", LineKind::kNote, ""},
      {"{QXA 065" + Sixteen("1") + "}", LineKind::kNote, ""},
      {"{QXR", LineKind::kMalformed, "no space after \"{QXR\""},
      {"{QXR 65" + Sixteen("1") + "}", LineKind::kMalformed, "the code is not three digits"},
      {"{QXR 0655" + Sixteen("1") + "}", LineKind::kMalformed, "the code is not three digits"},
      {"{QXR 256" + Sixteen("1") + "}", LineKind::kMalformed, "code 256 is over 255"},
      {"{QXR 065, 1, 2}", LineKind::kMalformed, "only 2 of 16 row values"},
      {"{QXR 065", LineKind::kMalformed, "only 0 of 16 row values"},
      {"{QXR 065" + Sixteen("1") + ", 1}", LineKind::kMalformed, "more than 16 row values"},
      {"{QXR 065, 256" + Sixteen("1").substr(3) + "}", LineKind::kMalformed,
       "row value 1 is 256, over 255"},
      {"{QXR 065, 99999999999999999999" + Sixteen("1").substr(3) + "}", LineKind::kMalformed,
       "row value 1 is 99999999..., over 255"},
      {"{QXR 065, 1, x" + Sixteen("1").substr(6) + "}", LineKind::kMalformed,
       "row value 2 is not a number"},
      {"{QXR 065,1" + Sixteen("1").substr(3) + "}", LineKind::kMalformed,
       "no \", \" before row value 1"},
      {"{QXR 065" + Sixteen("1"), LineKind::kMalformed, "no \"}\" after the row values"},
      {std::string(kA) + " ", LineKind::kMalformed, "text after the record is not a {*comment}"},
      {std::string(kA) + "{*open", LineKind::kMalformed,
       "text after the record is not a {*comment}"},
      // The editor never writes "}" in a comment: one there is a second record or damage.
      {std::string(kA) + "{*a } in it}", LineKind::kMalformed, "the comment holds a \"}\""},
      {std::string(kA) + "{*Char #65}" + kA, LineKind::kMalformed, "the comment holds a \"}\""},
  };
  for (const LineCase& c : kCases) {
    // SCOPED_TRACE names the line in any failure, since one test walks every case.
    SCOPED_TRACE(c.line);
    const ParsedLine parsed = ParseRecordLine(c.line);
    EXPECT_EQ(parsed.kind, c.kind);
    EXPECT_EQ(parsed.problem, c.problem);
  }
  // The three-digit code "065" becomes 65, and the rows keep their order.
  EXPECT_EQ(ParseRecordLine(kA).record.code, 65);
  EXPECT_EQ(ParseRecordLine(kA).record.rows, kARows);
}

// Each run starts from the standard font, so codes that no record names keep their glyphs and stay
// unmarked in changed.
struct Applied {
  BuiltFont font = StandardBuiltFont();
  RecordCounts counts;
  std::vector<std::pair<std::size_t, std::string>> problems;
};

// fmemopen reads the string as a stream, so text must outlive in. The cast only satisfies
// fmemopen's parameter type; the mode is read-only.
Applied Apply(const std::string& text, std::optional<std::size_t> until = std::nullopt) {
  Applied applied;
  std::FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
  EXPECT_NE(in, nullptr);
  // If the stream cannot be opened, the unchanged Applied is returned and the case's own checks
  // fail rather than the run stopping.
  if (in == nullptr) return applied;
  // Every case expects 0: malformed lines go to the report callback, not to the return value.
  EXPECT_EQ(ApplyRecords(in, applied.font, applied.counts, until,
                         [&](std::size_t line, const std::string& what) {
                           applied.problems.emplace_back(line, what);
                         }),
            0);
  std::fclose(in);
  return applied;
}

std::array<std::uint8_t, 16> GlyphOf(const BuiltFont& font, std::uint8_t code) {
  std::array<std::uint8_t, 16> rows{};
  const auto glyph = font.bitmap.Glyph(code);
  std::copy(glyph.begin(), glyph.end(), rows.begin());
  return rows;
}

std::array<std::uint8_t, 16> Filled(std::uint8_t value) {
  std::array<std::uint8_t, 16> rows{};
  rows.fill(value);
  return rows;
}

// %03d pads the code to three digits, so 7 becomes "007" as the format needs. A value such as 300
// in Record(8, 300) puts rows over 255 and makes the line malformed.
std::string Record(int code, int value) {
  char text[8];
  std::snprintf(text, sizeof text, "%03d", code);
  return "{QXR " + std::string(text) + Sixteen(std::to_string(value)) + "}";
}

// glyphs also defines the expected changed set, so any code not listed must stay unmarked.
// problemLines counts lines from 1.
struct FileCase {
  const char* label;
  std::string text;
  std::optional<std::size_t> until;
  std::vector<std::pair<int, int>> glyphs;  // code, the value of all its rows
  std::size_t records;
  std::vector<std::size_t> problemLines;
};

TEST(ApplyRecordsTest, AppliesRecordsInOrderAndReportsMalformedLines) {
  const FileCase kCases[] = {
      {"LF", Record(1, 7) + "\n" + Record(2, 8) + "\n", {}, {{1, 7}, {2, 8}}, 2, {}},
      {"CR LF, last line without an end",
       Record(1, 7) + "\r\n" + Record(2, 8),
       {},
       {{1, 7}, {2, 8}},
       2,
       {}},
      {"notes and blank lines", "notes\n\n" + Record(3, 9) + "{*c}\r\n\r\n", {}, {{3, 9}}, 1, {}},
      {"a later record wins", Record(4, 1) + "\n" + Record(4, 2) + "\n", {}, {{4, 2}}, 2, {}},
      {"^Z ends the text", Record(5, 1) + "\r\n\x1a" + Record(6, 1) + "\r\n", {}, {{5, 1}}, 1, {}},
      {"^Z inside a line", Record(5, 1) + "\x1a\n" + Record(6, 1), {}, {{5, 1}}, 1, {}},
      {"000 and 255",
       Record(0, 255) + "\n" + Record(255, 0) + "\n",
       {},
       {{0, 255}, {255, 0}},
       2,
       {}},
      {"malformed lines are skipped",
       Record(7, 1) + "\n{QXR 300, 1}\n{QXR 007, 1, 2}\n" + Record(8, 300) + "\n",
       {},
       {{7, 1}},
       1,
       {2, 3, 4}},
      {"until a line",
       Record(9, 1) + "\nnote\n" + Record(9, 2) + "\n" + Record(9, 3),
       3,
       {{9, 2}},
       2,
       {}},
      {"a bare CR ends a line",
       Record(1, 7) + "{*Char #1}\r" + Record(2, 8) + "\r\n" + Record(3, 9) + "\r\r" +
           Record(4, 5) + "\n{QXR 005, 1}\r\n",
       {},
       {{1, 7}, {2, 8}, {3, 9}, {4, 5}},
       4,
       {6}},
      {"until counts bare CR lines",
       Record(1, 7) + "\r" + Record(2, 8) + "\r" + Record(3, 9),
       2,
       {{1, 7}, {2, 8}},
       2,
       {}},
      {"a comment with } and a record after it",
       Record(1, 7) + "{*a}b}\n" + Record(2, 8) + "{*x}" + Record(3, 9) + "\n" + Record(4, 4),
       {},
       {{4, 4}},
       1,
       {1, 2}},
      {"a line longer than any record",
       Record(10, 1) + "{*" + std::string(5000, 'x') + "}\n",
       {},
       {},
       0,
       {1}},
  };
  for (const FileCase& c : kCases) {
    SCOPED_TRACE(c.label);
    const Applied applied = Apply(c.text, c.until);
    EXPECT_EQ(applied.counts.records, c.records);
    // Built only from the listed codes, so comparing it with font.changed also shows that no other
    // code was marked.
    std::bitset<256> changed;
    for (const auto& [code, value] : c.glyphs) {
      EXPECT_EQ(GlyphOf(applied.font, static_cast<std::uint8_t>(code)),
                Filled(static_cast<std::uint8_t>(value)))
          << "code " << code;
      changed.set(static_cast<std::size_t>(code));
    }
    EXPECT_EQ(applied.font.changed, changed);
    // Only line numbers are compared here; the problem texts are checked by the line test.
    std::vector<std::size_t> lines;
    for (const auto& problem : applied.problems) lines.push_back(problem.first);
    EXPECT_EQ(lines, c.problemLines);
  }
}

// Lines that cross the reader's chunks, one of them far longer than a record line; with CR LF
// ends a CR may end one read and its LF start the next, which must not count as a line.
TEST(ApplyRecordsTest, LinesCrossingReadsAreWhole) {
  for (const char* end : {"\r\n", "\r", "\n"}) {
    SCOPED_TRACE(testing::PrintToString(end));
    std::string text = std::string(70000, 'n') + end;
    // i % 200 keeps every value within 0..199, under the 255 limit, while the codes cycle through
    // all 256.
    for (int i = 0; i < 2000; ++i) text += Record(i % 256, i % 200) + end;
    text += "{QXR 001}";
    const Applied applied = Apply(text);
    EXPECT_EQ(applied.counts.records, 2000u);
    ASSERT_EQ(applied.problems.size(), 1u);
    EXPECT_EQ(applied.problems[0].first, 2002u);
    // The last record, i = 1999, sets code 207 to 199. The earlier records for code 207 (i = 207,
    // 463, …, 1743) must all be overwritten in order.
    EXPECT_EQ(GlyphOf(applied.font, 1999 % 256), Filled(1999 % 200));
  }
}

}  // namespace
}  // namespace fontbuild
