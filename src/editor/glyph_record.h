// F2: the glyph under the active code as one record line, shown in the log window and
// appended to the output log brelv.out in the current directory.
#pragma once

#include <string_view>

#include "common/short_string.h"
#include "pc/dos_file.h"
#include "pc/glyph.h"

// The output log's name, in the current directory.
inline constexpr std::string_view kLogFileName = "brelv.out";
// In the message line after a save where the file system has no locks; no wider than the
// comment prompt, which covers it at the next F2.
inline constexpr std::string_view kNoLockNote = "Saved without a lock";

extern ShortString RecordLine;
extern ShortString CommentText;
extern pc::TextFile LogFile;
// The message line has said once in this run that brelv.out could not be locked.
extern bool LockNoteShown;

// The record line of the active code and glyph rows, without the comment part.
ShortString RecordValues(std::uint8_t code, const pc::Glyph& rows);
void SaveGlyphRecord();
// Whether a directory entry of that name exists, of any kind.
bool FileExists(const ShortString& name);
