#include "fontbuild/records.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace fontbuild {
namespace {

constexpr std::size_t kCodeDigits = 3;
constexpr unsigned kMaxByte = 255;
constexpr std::size_t kReadChunk = std::size_t{1} << 16;
constexpr std::size_t kShownDigits = 8;  // a number longer than this is cut short in messages

// Walks a record line from left to right.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  bool Take(std::string_view expected) {
    if (!text_.starts_with(expected)) return false;
    text_.remove_prefix(expected.size());
    return true;
  }
  bool At(char c) const { return !text_.empty() && text_.front() == c; }
  std::string_view Rest() const { return text_; }

  // The run of decimal digits here, consumed.
  std::string_view Digits() {
    std::size_t n = 0;
    while (n < text_.size() && text_[n] >= '0' && text_[n] <= '9') ++n;
    const std::string_view digits = text_.substr(0, n);
    text_.remove_prefix(n);
    return digits;
  }

 private:
  std::string_view text_;
};

// The value of a run of digits, stopping once it is past a byte's range.
unsigned Value(std::string_view digits) {
  unsigned value = 0;
  for (const char d : digits) {
    value = value * 10 + static_cast<unsigned>(d - '0');
    if (value > kMaxByte) return kMaxByte + 1;
  }
  return value;
}

std::string Shown(std::string_view digits) {
  return digits.size() <= kShownDigits ? std::string(digits)
                                       : std::string(digits.substr(0, kShownDigits)) + "...";
}

ParsedLine Malformed(std::string problem) { return {LineKind::kMalformed, {}, std::move(problem)}; }

std::string RowName(std::size_t i) { return "row value " + std::to_string(i + 1); }

// Reads the 16 row values, each after ", ", into record; an empty result when all are there.
// Messages are made only for a malformed line, so that a good one costs no allocation.
std::string ReadRows(Cursor& cursor, GlyphRecord& record) {
  for (std::size_t i = 0; i < record.rows.size(); ++i) {
    if (cursor.At('}') || cursor.Rest().empty()) {
      return "only " + std::to_string(i) + " of 16 row values";
    }
    if (!cursor.Take(", ")) return "no \", \" before " + RowName(i);
    const std::string_view digits = cursor.Digits();
    if (digits.empty()) return RowName(i) + " is not a number";
    const unsigned value = Value(digits);
    if (value > kMaxByte) return RowName(i) + " is " + Shown(digits) + ", over 255";
    record.rows[i] = static_cast<std::uint8_t>(value);
  }
  return {};
}

}  // namespace

ParsedLine ParseRecordLine(std::string_view line) {
  Cursor cursor(line);
  if (!cursor.Take(kRecordTag)) return {};
  if (!cursor.Take(" ")) return Malformed("no space after \"{QXR\"");
  const std::string_view code = cursor.Digits();
  if (code.size() != kCodeDigits) return Malformed("the code is not three digits");
  if (Value(code) > kMaxByte) return Malformed("code " + std::string(code) + " is over 255");

  ParsedLine parsed{LineKind::kRecord, {}, {}};
  parsed.record.code = static_cast<std::uint8_t>(Value(code));
  if (std::string problem = ReadRows(cursor, parsed.record); !problem.empty()) {
    return Malformed(std::move(problem));
  }
  if (cursor.At(',')) return Malformed("more than 16 row values");
  if (!cursor.Take("}")) return Malformed("no \"}\" after the row values");
  const std::string_view comment = cursor.Rest();
  if (!comment.empty() && !(comment.starts_with("{*") && comment.ends_with("}"))) {
    return Malformed("text after the record is not a {*comment}");
  }
  // The editor never writes one: a "}" inside is a second record run on or damage.
  if (!comment.empty() && comment.find('}') != comment.size() - 1) {
    return Malformed("the comment holds a \"}\"");
  }
  return parsed;
}

namespace {

// Where the first line of text ends: at its first CR or LF, npos when neither is there.
std::size_t LineEnd(std::string_view text) {
  const std::size_t lf = text.find('\n');
  return std::min(lf, text.substr(0, lf).find('\r'));
}

// Applies one line, its line end removed; a line longer than a record line may be has been cut
// short and is refused.
void ApplyLine(std::string_view line, std::size_t number, BuiltFont& font, RecordCounts& counts,
               const ProblemReport& report) {
  if (!line.starts_with(kRecordTag)) return;
  ++counts.tagged;
  const ParsedLine parsed =
      line.size() > kMaxRecordLine
          ? Malformed("the line is longer than " + std::to_string(kMaxRecordLine) + " bytes")
          : ParseRecordLine(line);
  if (parsed.kind == LineKind::kMalformed) {
    ++counts.malformed;
    report(number, parsed.problem);
    return;
  }
  const GlyphRecord& record = parsed.record;
  std::copy(record.rows.begin(), record.rows.end(),
            font.bitmap.rows.begin() + std::ptrdiff_t{record.code} * pc::kGlyphHeight);
  font.changed.set(record.code);
  ++counts.records;
}

}  // namespace

int ApplyRecords(std::FILE* in, BuiltFont& font, RecordCounts& counts,
                 std::optional<std::size_t> untilLine, const ProblemReport& report) {
  std::vector<char> buffer(kReadChunk);
  // The start of a line that crosses a read, at most two bytes longer than a record line may be
  // (one more would do to show that it is too long).
  std::string partial;
  bool pending = false;
  // The last line ended with CR: an LF right after it, perhaps in the next read, ends nothing.
  bool afterCr = false;
  std::size_t number = 0;
  const std::size_t last = untilLine.value_or(static_cast<std::size_t>(-1));
  auto finishLine = [&](std::string_view line) {
    ApplyLine(line, ++number, font, counts, report);
    partial.clear();
    pending = false;
  };
  auto keepPart = [&](std::string_view piece) {
    partial.append(piece.substr(0, kMaxRecordLine + 2 - partial.size()));
    pending = true;
  };

  std::uint64_t total = 0;
  for (bool ended = false; !ended && number < last;) {
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), in);
    if (got == 0) {
      if (std::ferror(in)) return errno != 0 ? errno : EIO;
      break;
    }
    total += got;
    if (total > kMaxRecordsBytes) return EFBIG;
    std::string_view chunk(buffer.data(), got);
    if (const std::size_t end = chunk.find(kEndOfText); end != chunk.npos) {
      chunk = chunk.substr(0, end);
      ended = true;
    }
    while (!chunk.empty() && number < last) {
      if (std::exchange(afterCr, false) && chunk.front() == '\n') {
        chunk.remove_prefix(1);
        continue;
      }
      const std::size_t lineEnd = LineEnd(chunk);
      if (lineEnd == chunk.npos) {
        keepPart(chunk);
        break;
      }
      if (pending) {
        keepPart(chunk.substr(0, lineEnd));
        finishLine(partial);
      } else {
        finishLine(chunk.substr(0, lineEnd));
      }
      afterCr = chunk[lineEnd] == '\r';
      chunk.remove_prefix(lineEnd + 1);
    }
  }
  if (pending && number < last) finishLine(partial);
  return 0;
}

std::string ReadProblem(int error) {
  if (error == EFBIG) {
    return "more than 1 GiB of text; records files are at most 1 GiB";
  }
  return std::strerror(error);
}

}  // namespace fontbuild
