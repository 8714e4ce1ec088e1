// F2: the glyph under the active code as one record line, shown in the log window and
// appended to the output log brelv.out in the current directory.
#pragma once

#include <string_view>

#include "common/short_string.h"
#include "pc/dos_file.h"
#include "pc/glyph.h"

// The output log's name, in the current directory.
inline constexpr std::string_view kLogFileName = "brelv.out";

extern ShortString RecordLine;
extern ShortString CommentText;
extern pc::TextFile LogFile;

// The record line of the active code and glyph rows, without the comment part.
ShortString RecordValues(std::uint8_t code, const pc::Glyph& rows);
void SaveGlyphRecord();
// Whether a directory entry of that name exists, of any kind.
bool FileExists(const ShortString& name);
