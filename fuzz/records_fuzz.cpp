// Records read back on arbitrary bytes: the streaming reader, which sees the text in chunks and
// holds at most one line, must agree with a plain model that splits the whole text at once and
// classifies each line alone. Every accepted record's code and rows must be what its line
// spells, and the font must hold, for each code, the rows of its last record.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fontbuild/font_layers.h"
#include "fontbuild/records.h"
#include "fuzz_support.h"

namespace {

struct ModelResult {
  fontbuild::BuiltFont font = fontbuild::StandardBuiltFont();
  fontbuild::RecordCounts counts;
  std::vector<std::size_t> problemLines;
};

// The text up to the end-of-text byte, split at CR LF, LF or a bare CR.
ModelResult Model(std::string_view text) {
  ModelResult model;
  text = text.substr(0, text.find(fontbuild::kEndOfText));
  std::size_t number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    std::string_view line = text.substr(0, end);
    const std::size_t endLength = end != text.npos && text.substr(end).starts_with("\r\n") ? 2 : 1;
    text = end == text.npos ? std::string_view() : text.substr(end + endLength);
    ++number;
    if (!line.starts_with(fontbuild::kRecordTag)) continue;
    ++model.counts.tagged;
    const fontbuild::ParsedLine parsed = fontbuild::ParseRecordLine(line);
    if (line.size() > fontbuild::kMaxRecordLine || parsed.kind != fontbuild::LineKind::kRecord) {
      ++model.counts.malformed;
      model.problemLines.push_back(number);
      continue;
    }
    // The line spells the code in three digits right after the tag and a space.
    const unsigned code =
        static_cast<unsigned>((line[5] - '0') * 100 + (line[6] - '0') * 10 + (line[7] - '0'));
    if (code != parsed.record.code) fuzz::Fail("code %u parsed as %u", code, parsed.record.code);
    for (std::size_t row = 0; row < 16; ++row) {
      model.font.bitmap.rows[parsed.record.code * 16 + row] = parsed.record.rows[row];
    }
    model.font.changed.set(parsed.record.code);
    ++model.counts.records;
  }
  return model;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  // Inputs that start with "L" go after a note that brings their lines to the end of the
  // reader's first chunk, so that they cross from one read into the next.
  constexpr std::size_t kNearChunkEnd = 65530;
  if (!text.empty() && text[0] == 'L')
    text = std::string(kNearChunkEnd, 'n') + "\n" + text.substr(1);
  const ModelResult model = Model(text);

  fontbuild::BuiltFont font = fontbuild::StandardBuiltFont();
  fontbuild::RecordCounts counts;
  std::vector<std::size_t> problemLines;
  std::FILE* in = fmemopen(text.data(), text.size(), "rb");
  if (in == nullptr && !text.empty()) fuzz::Fail("fmemopen failed");
  if (in != nullptr) {
    fontbuild::ApplyRecords(in, font, counts, std::nullopt,
                            [&](std::size_t line, const std::string& what) {
                              if (what.empty()) fuzz::Fail("line %zu: an empty problem", line);
                              problemLines.push_back(line);
                            });
    std::fclose(in);
  }
  if (counts.records != model.counts.records || counts.malformed != model.counts.malformed ||
      counts.tagged != model.counts.tagged) {
    fuzz::Fail("counts %zu/%zu/%zu, the model %zu/%zu/%zu", counts.records, counts.malformed,
               counts.tagged, model.counts.records, model.counts.malformed, model.counts.tagged);
  }
  if (problemLines != model.problemLines) fuzz::Fail("the malformed lines differ");
  if (!(font.bitmap == model.font.bitmap) || font.changed != model.font.changed) {
    fuzz::Fail("the fonts differ");
  }
  return 0;
}
