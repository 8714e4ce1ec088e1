// The editor's saved glyphs read back: brelv.out holds one record per line, "{QXR ", the code
// as three digits, 16 times ", " and a row value, "}", then perhaps "{*comment}" (with no "}"
// inside). Other lines are notes. A line ends at LF, CR LF or a bare CR. Files are read as a
// stream, one line at a time, so that a long history costs time in proportion to its length and no
// memory beyond one line.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "pc/font_file.h"

namespace fontbuild {

inline constexpr std::string_view kRecordTag = "{QXR";
// The text's end: the editor's appends treat this byte as the end of the file too.
inline constexpr char kEndOfText = 0x1A;
// Record lines longer than this are refused without being held; the editor's are under 400.
inline constexpr std::size_t kMaxRecordLine = 4096;
// More text than this (some twelve million records) is refused, so that an endless input such as
// /dev/zero on standard input ends.
inline constexpr std::uint64_t kMaxRecordsBytes = std::uint64_t{1} << 30;

struct GlyphRecord {
  std::uint8_t code = 0;
  pc::Glyph rows{};
};

enum class LineKind { kNote, kRecord, kMalformed };

struct ParsedLine {
  LineKind kind = LineKind::kNote;
  GlyphRecord record;   // for kRecord
  std::string problem;  // for kMalformed: what is wrong, in a few words
};

// Classifies one line, its line end already removed.
ParsedLine ParseRecordLine(std::string_view line);

// The font being built: the 256 codes' glyphs, the Unicode table that goes with them, which
// codes records changed, and a base console font's glyphs past the 256 codes with their
// entries (records never touch those; the PSF formats write them after the 256).
struct BuiltFont {
  pc::FontBitmap bitmap;
  pc::FontUnicodeTable unicode;
  std::bitset<pc::kFontGlyphCount> changed;
  pc::ExtraGlyphs extra;
};

struct RecordCounts {
  std::size_t records = 0;    // records applied
  std::size_t malformed = 0;  // lines that start with the tag but are not records
  std::size_t tagged = 0;     // lines that start with the tag, records or not
};

// Called for each malformed line with its number (from 1) and what is wrong.
using ProblemReport = std::function<void(std::size_t line, const std::string& what)>;

// Reads records text from in up to the end or the end-of-text byte and applies each record to
// font in order, on lines 1..untilLine when given. A read error is returned as its errno value
// (0 when none), more than kMaxRecordsBytes of text as EFBIG.
int ApplyRecords(std::FILE* in, BuiltFont& font, RecordCounts& counts,
                 std::optional<std::size_t> untilLine, const ProblemReport& report);

// What an error ApplyRecords returned means, for a message.
std::string ReadProblem(int error);

}  // namespace fontbuild
