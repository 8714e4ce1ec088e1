#include "editor/glyph_record.h"

#include "console/console.h"
#include "editor/editor_loop.h"
#include "editor/glyph_grid.h"
#include "editor/screen_layout.h"
#include "lineinput/line_input.h"
#include "numtext/number_text.h"

ShortString RecordLine;
ShortString CommentText;
pc::TextFile LogFile;
bool LockNoteShown = false;

namespace {

using namespace layout;

constexpr std::uint16_t kFullCapacity = ShortString::kMaxLength;
constexpr std::uint8_t kAnyEntry = 0x3F;  // read-only, hidden, system, label, directory, archive

// Appends the record and a line end to brelv.out, creating it when missing. The file services
// leave the file as it was when any step fails; the result is the first failure's code.
std::uint16_t AppendToLogFile() {
  pc::AssignFile(LogFile, kLogFileName);
  std::uint16_t result =
      FileExists(ShortString(kLogFileName)) ? pc::AppendFile(LogFile) : pc::RewriteFile(LogFile);
  if (result != pc::dos_error::kNone) return result;
  result = pc::WriteFileLine(LogFile, RecordLine.View());
  const std::uint16_t closed = pc::CloseFile(LogFile);
  return result != pc::dos_error::kNone ? result : closed;
}

// A failed save leaves the editor running with its glyph; the log window says what happened.
void ShowSaveFailure(std::uint16_t result) {
  WriteLineEnd();
  const ShortString what = result == pc::dos_error::kLockViolation
                               ? ShortString("another program is holding ") + kLogFileName
                               : ShortString(kLogFileName) + ": " + pc::FileErrorReason(LogFile);
  WriteText(ShortString("Save failed: ") + what + " (record not saved)");
}

// Where the file system has no locks the record is appended all the same; the message line
// says so after the first such save of the run, where the next prompt covers it.
void NoteMissingLock() {
  if (!LogFile.lockUnavailable || LockNoteShown) return;
  LockNoteShown = true;
  WriteAt(kPromptColumn, kPromptRow, ShortString(kNoLockNote));
}

}  // namespace

ShortString RecordValues(std::uint8_t code, const pc::Glyph& rows) {
  ShortString line = ShortString("{QXR ") + ZeroPadNumber(code, 3);
  for (const std::uint8_t value : rows) line.Append(", ").Append(NumberText(value));
  return line.Append("}");
}

void SaveGlyphRecord() {
  RecordLine = RecordValues(ActiveCode, GlyphRows);
  CommentText = ShortString("Char #") + NumberText(ActiveCode);
  const bool accepted =
      EditLine(kPromptColumn, kPromptRow, kPromptWidth, CommentText, kFullCapacity);
  if (!accepted) CommentText = ShortString();
  if (!CommentText.Empty()) RecordLine.Append("{*").Append(CommentText).Append("}");
  WriteAt(kPromptColumn, kPromptRow, ShortString(std::string(kPromptClearWidth, ' ')));

  SetOutputWindow(kLogLeft, kLogTop, kLogRight, kLogBottom);
  GotoPosition(1, kLogRows);
  WriteLineEnd();
  WriteText(RecordLine);
  const std::uint16_t result = AppendToLogFile();
  if (result != pc::dos_error::kNone) ShowSaveFailure(result);
  SetOutputWindow(1, 1, kScreenColumns, kScreenRows);
  NoteMissingLock();
}

bool FileExists(const ShortString& name) {
  ShortString path = name;
  if (path.Length() > 0 && path.At(path.Length()) == '\\') path.Delete(path.Length(), 1);
  return pc::FindFirstEntry(path.View(), kAnyEntry) == pc::dos_error::kNone;
}
