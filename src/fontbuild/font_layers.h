// Where a font comes from: the built-in standard font, a font file, or a records file applied
// over the standard font. The editor's --font and runeloom-font's --base read them alike.
#pragma once

#include <functional>
#include <string>

#include "fontbuild/records.h"

namespace fontbuild {

// Code page 437 as a Unicode table (fontfile::Cp437Table(): fonts are read and written through
// the same one).
const pc::FontUnicodeTable& Cp437Table();

// The standard font with the code page 437 table, nothing changed.
BuiltFont StandardBuiltFont();

struct LayerResult {
  bool ok = false;
  std::string error;  // when not ok: names the file and says what is wrong
  RecordCounts counts;
  bool records = false;    // the file was a records file
  std::size_t glyphs = 0;  // a font file's glyphs, the ones past the 256 codes too
};

// Called with a one-line problem, "FILE:LINE: what is wrong", or a notice about a font file,
// "FILE: what was done".
using Warning = std::function<void(const std::string& message)>;

// Applies the file at path over font: a font file (any format fontfile reads) replaces it, with
// its Unicode table, else the code page 437 one, and warn hears how many codes it lacks; a
// records file applies its records, malformed ones passed to warn and skipped. A file that is
// neither leaves font as it was.
LayerResult ApplyFontFile(const std::string& path, BuiltFont& font, const Warning& warn);

// "path: 512 glyphs; the adapter takes the first 256", said where the font goes to the adapter
// (runeloom --font, the page), which shows 256 codes; runeloom-font keeps them all.
std::string AdapterTakesFirstGlyphs(const std::string& path, std::size_t glyphs);

// "path:line: what", the one shape of a report on a malformed record.
std::string RecordProblem(const std::string& file, std::size_t line, const std::string& what);

}  // namespace fontbuild
