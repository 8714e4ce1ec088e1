// F2: the record line, the comment prompt, the log window and brelv.out.
#include <sys/stat.h>
#include <sys/wait.h>

#include <string_view>

#include "editor/editor_loop.h"
#include "editor/glyph_grid.h"
#include "editor_fixture.h"

namespace {

using namespace layout;

constexpr std::string_view kEmptyRecord =
    "{QXR 001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}";

// Types a text into the comment prompt, one key per character.
void TypeText(pc::HeadlessHost& host, std::string_view text) {
  // Each character goes through key::Char as one byte, so a byte above 0x7F is typed as that
  // code-page byte rather than as part of a UTF-8 sequence.
  for (const char c : text) host.Type(key::Char(c));
}

// A prompt case: the keys typed after F2, and the record expected both on the bottom log row and,
// followed by CR LF, as the whole of brelv.out.
struct CommentCase {
  const char* name;
  std::vector<std::uint16_t> keys;  // typed into the prompt
  std::string_view record;
  // Cases print as their names, in test output and failure messages.
  friend void PrintTo(const CommentCase& c, std::ostream* os) { *os << c.name; }
};

class CommentPrompt : public EditorTest, public ::testing::WithParamInterface<CommentCase> {};

// F2 opens the prompt with the preselected default. The check is queued behind the keys, so it
// sees the screen after the prompt has closed and the record has been logged.
TEST_P(CommentPrompt, EndsTheRecordAsTyped) {
  const CommentCase& c = GetParam();
  host.Type(key::kF2);
  for (const auto k : c.keys) host.Type(k);
  Expect([&c] {
    EXPECT_EQ(LogRow(kLogBottom), Padded(c.record));
    EXPECT_EQ(EditorTest::Text(kPromptRow, kPromptColumn, kPromptColumn + kPromptClearWidth - 1),
              std::string(kPromptClearWidth, ' '))
        << "prompt cleared";
    // The prompt is drawn in 0x70 while it is open (see the default test below); after closing,
    // its first cell is back to the plain 0x07.
    EXPECT_EQ(EditorTest::Cell(kPromptColumn, kPromptRow).attribute, 0x07);
    EXPECT_FALSE(pc::ReadDisplayCursor().visible);
  });
  RunKeys();
  // The fixture's directory starts without brelv.out, so the file holds exactly one line with the
  // DOS line end.
  EXPECT_EQ(LogFileBytes(), std::string(c.record) + "\r\n");
}

// The default text "Char #1" follows from active code 1. End keeps the default and appends to it.
// A first printable key replaces the whole highlighted default, and byte 0x82 is stored unchanged.
// Backspace on the selected default empties it, and an empty comment drops the {*...} part. Esc
// drops the comment even after an edit.
INSTANTIATE_TEST_SUITE_P(
    Editor, CommentPrompt,
    ::testing::Values(
        CommentCase{"EnterKeepsTheDefault",
                    {key::kEnter},
                    "{QXR 001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}{*Char #1}"},
        CommentCase{"EditedComment",
                    {key::kEnd, key::Char('!'), key::kEnter},
                    "{QXR 001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}{*Char #1!}"},
        CommentCase{"TypingReplacesTheDefault",
                    {key::Char('x'), key::Char(0x82), key::kEnter},
                    "{QXR 001, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}{*x\x82}"},
        CommentCase{
            "EmptiedCommentLeavesNoCommentPart", {key::kBackspace, key::kEnter}, kEmptyRecord},
        CommentCase{"EscSavesWithoutComment", {key::kEsc}, kEmptyRecord},
        CommentCase{"EscAfterEditingSavesWithoutComment",
                    {key::kEnd, key::Char('x'), key::kEsc},
                    kEmptyRecord}),
    [](const auto& info) { return info.param.name; });

TEST_F(EditorTest, PromptShowsThePreselectedDefaultWithAVisibleCursor) {
  host.Type(key::kGreater, key::kLeftShift);  // active code 11
  host.Type(key::kF2);
  Expect([] {
    // "Char #11" is 8 characters, occupying kPromptColumn through kPromptColumn + 7.
    const int textEnd = kPromptColumn + 7;  // "Char #11"
    EXPECT_EQ(Text(kPromptRow, kPromptColumn, textEnd), "Char #11");
    EXPECT_EQ(Cell(kPromptColumn, kPromptRow).attribute, 0x70);
    EXPECT_EQ(Cell(textEnd, kPromptRow).attribute, 0x70);
    const pc::DisplayCursor cursor = pc::ReadDisplayCursor();
    EXPECT_TRUE(cursor.visible);
    // The cursor's column and row are zero-based. Adding 1 gives the screen column textEnd + 1,
    // the cell just after the default text, on the prompt row.
    EXPECT_EQ(cursor.column + 1, textEnd + 1);
    EXPECT_EQ(cursor.row + 1, kPromptRow);
  });
  host.Type(key::kEnter);
  RunKeys();
}

// Right then Space sets the second pixel of row 0, which is bit 0x40, so the record shows 64. Down
// moves to row 2, and '=' raises the active code to 2. The save must leave all of this and scratch
// slot 0 untouched.
TEST_F(EditorTest, SaveLeavesTheEditorStateAsItWas) {
  host.Type(key::kRight).Type(key::kSpace).Type(key::kDown).Type(key::kEquals);
  pc::Glyph slotBefore{};
  Expect([&] { slotBefore = Slot(0); });
  host.Type(key::kF2).Type(key::kEnter);
  Expect([&] {
    EXPECT_EQ(CursorColumn, 2);
    EXPECT_EQ(CursorRow, 2);
    EXPECT_EQ(ActiveCode, 2);
    EXPECT_EQ(GlyphRows[0], 0x40);
    EXPECT_EQ(Slot(0), slotBefore);
    EXPECT_EQ(GridCell(2, 2).character, 0xFE);
  });
  // A key after the save still moves the grid cursor, so the main loop resumed normally.
  host.Type(key::kDown);  // the loop goes on as usual
  Expect([] { EXPECT_EQ(CursorRow, 3); });
  RunKeys();
  EXPECT_EQ(LogFileBytes(),
            "{QXR 002, 64, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}{*Char #2}\r\n");
}

TEST_F(EditorTest, SavesScrollTheLogWindowAndAppendToTheFile) {
  // Esc saves without a comment. Each '.' then advances the active code by one, so the five
  // records carry codes 1 to 5.
  for (int i = 0; i < 5; ++i) host.Type(key::kF2).Type(key::kEsc).Type(key::kPeriod);
  Expect([] {
    for (int row = kLogTop; row <= kLogBottom; ++row) {
      // The window has four rows, so the first record (code 1) has scrolled off. The row at
      // kLogTop gives 2, and the bottom row gives 5.
      const std::string code = std::to_string(row - kLogTop + 2);  // codes 2..5, top to bottom
      EXPECT_EQ(LogRow(row).substr(0, 8), "{QXR 00" + code) << "row " << row;
    }
    const int frameTop = kLogTop - 1;
    // The top frame row keeps its corner and line characters followed by the title, so scrolling
    // moves only the inside of the window.
    EXPECT_EQ(Text(frameTop, 1, 15), Text(frameTop, 1, 1) + Text(frameTop, 2, 2) + "[ BRELV.OUT ]");
    EXPECT_EQ(Cell(1, kLogTop + 1).character, 0xBA);  // the frame is not scrolled
    EXPECT_EQ(Cell(kScreenColumns, kLogTop + 1).character, 0xBA);
  });
  RunKeys();
  const std::string bytes = LogFileBytes();
  // Scrolling off the screen loses nothing in the file: all five lines are present, starting with
  // code 1.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 5);
  EXPECT_EQ(bytes.substr(0, 8), "{QXR 001");
  EXPECT_NE(bytes.find("{QXR 005"), std::string::npos);
}

// 78 is the width inside the frame (80 columns minus the two borders). The record fills that row
// exactly, and the line break then leaves the bottom row blank instead of cutting the record.
TEST_F(EditorTest, ARecordOf78CharactersFillsTheRowAboveTheBottom) {
  host.Type(key::kF2);
  TypeText(host, "ABCDEFGHIJKLMNOPQR");  // 57 + 3 + 18 characters
  host.Type(key::kEnter);
  Expect([] {
    EXPECT_EQ(LogRow(kLogBottom - 1), std::string(kEmptyRecord) + "{*ABCDEFGHIJKLMNOPQR}");
    EXPECT_EQ(LogRow(kLogBottom), std::string(78, ' '));
  });
  RunKeys();
}

TEST_F(EditorTest, TheLongestRecordTakesTwoRows) {
  // Code 219, the full block: every row 255.
  for (int i = 0; i < 21; ++i) host.Type(key::kPlus, key::kLeftShift);
  for (int i = 0; i < 7; ++i) host.Type(key::kEquals);
  host.Type(key::kPeriod).Type(key::kF2);
  // The 23 typed characters are cut to the prompt's 20 cells.
  TypeText(host, "01234567890123456789ABC");  // cut to the prompt's 20 cells
  host.Type(key::kEnter);
  const std::string record =
      "{QXR 219, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, "
      "255}{*01234567890123456789}";
  // The length works out as "{QXR 219" (8) plus 16 times ", 255" (80) plus "}" (1) plus "{*" (2)
  // plus 20 plus "}" (1), which is 112. The first 78 characters fill one row and the remaining 34
  // go on the next, padded.
  ASSERT_EQ(record.size(), 112u);
  Expect([&record] {
    EXPECT_EQ(LogRow(kLogBottom - 1), record.substr(0, 78));
    EXPECT_EQ(LogRow(kLogBottom), Padded(record.substr(78)));
  });
  RunKeys();
  EXPECT_EQ(LogFileBytes(), record + "\r\n");
}

struct ExistingFileCase {
  const char* name;
  std::string before;
  std::string kept;  // what stays before the new record
  // Cases print as their names, in test output and failure messages.
  friend void PrintTo(const ExistingFileCase& c, std::ostream* os) { *os << c.name; }
};

class AppendingToAnExistingFile : public EditorTest,
                                  public ::testing::WithParamInterface<ExistingFileCase> {};

// Before appending, the save looks for the first 0x1A end-of-file mark among the last 128 bytes
// and cuts the file there. The new record follows the kept bytes directly, with no line end added
// between them.
TEST_P(AppendingToAnExistingFile, CutsAtAnEndOfFileMarkNearTheEnd) {
  WriteLogFile(GetParam().before);
  host.Type(key::kF2).Type(key::kEsc);
  RunKeys();
  EXPECT_EQ(LogFileBytes(), GetParam().kept + std::string(kEmptyRecord) + "\r\n");
}

std::string Filler(std::size_t n) { return std::string(n, 'x'); }

// In "a\x1A" plus 127 fillers, the mark plus the 127 bytes after it make 128 bytes from the end,
// so the file is cut to "a". With 128 fillers the mark is 129 bytes from the end, outside the
// look-back, so the file is kept whole, mark included.
INSTANTIATE_TEST_SUITE_P(
    Editor, AppendingToAnExistingFile,
    ::testing::Values(ExistingFileCase{"Plain", "old line\r\n", "old line\r\n"},
                      ExistingFileCase{"Empty", "", ""},
                      ExistingFileCase{"MarkAtTheEnd", "old\r\n\x1A", "old\r\n"},
                      ExistingFileCase{"FirstOfSeveralMarks", "old\r\n\x1Ajunk\x1Amore", "old\r\n"},
                      ExistingFileCase{"Mark128FromTheEnd", "a\x1A" + Filler(127), "a"},
                      ExistingFileCase{"Mark129FromTheEnd", "a\x1A" + Filler(128),
                                       "a\x1A" + Filler(128)}),
    [](const auto& info) { return info.param.name; });

// A failed save: the file keeps what it had, the log window says why, the editor goes on.
void ExpectFailureShown(const std::string& reason) {
  // The record still appears on the row above, so a failure shows as a second line beneath it. The
  // reason is the system's message text for the error.
  EXPECT_EQ(EditorTest::LogRow(kLogBottom - 1),
            EditorTest::Padded(std::string(kEmptyRecord) + "{*Char #1}"));
  EXPECT_EQ(EditorTest::LogRow(kLogBottom),
            EditorTest::Padded("Save failed: brelv.out: " + reason + " (record not saved)"));
  // A failed save leaves the editor's active code as it was.
  EXPECT_EQ(ActiveCode, 1);
}

// The check removes the directory while the editor is still running. The next F2 then succeeds,
// which proves a failure does not stop later saves.
TEST_F(EditorTest, SavingOverADirectoryFailsAndCanBeRetried) {
  std::filesystem::create_directory(dir_ / "brelv.out");
  host.Type(key::kF2).Type(key::kEnter);
  Expect([this] {
    ExpectFailureShown("Is a directory");
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "brelv.out"));
    std::filesystem::remove(dir_ / "brelv.out");
  });
  host.Type(key::kSpace).Type(key::kF2).Type(key::kEsc);
  RunKeys();
  // Space set pixel 0x80 (128) before the second save. The file holds only that record, so the
  // failed save wrote nothing.
  EXPECT_EQ(LogFileBytes(), "{QXR 001, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}\r\n");
}

TEST_F(EditorTest, SavingOnAFullDiskFails) {
  // Writes to /dev/full fail with ENOSPC. Opening through the link works, so the failure comes at
  // the write.
  std::filesystem::create_symlink("/dev/full", dir_ / "brelv.out");
  host.Type(key::kF2).Type(key::kEnter);
  Expect([] { ExpectFailureShown("No space left on device"); });
  RunKeys();
  // After the failure the link is still a link: the save did not replace it with a regular file.
  EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "brelv.out"));
}

// A read-only brelv.out. Root may write to it anyway, so as root the run happens in a child
// process that has given up its privileges.
TEST_F(EditorTest, SavingToAReadOnlyFileFailsAndKeepsIt) {
  WriteLogFile("earlier record\r\n");
  std::filesystem::permissions(dir_ / "brelv.out", std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::group_read |
                                                       std::filesystem::perms::others_read);
  host.Type(key::kF2).Type(key::kEnter);
  Expect([] { ExpectFailureShown("Permission denied"); });
  if (geteuid() != 0) {
    RunKeys();
  } else {
    // The unprivileged child must still be able to reach and write in the test directory. Only
    // brelv.out itself should refuse it.
    std::filesystem::permissions(dir_, std::filesystem::perms::all);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      constexpr uid_t kNobody = 65534;
      // The group is dropped before the user, since after setuid the process could no longer
      // change its group. Exit code 3 marks that setup failure.
      if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(3);
      const int code = RunKeys();
      // Checks that fail in the child are not seen by the parent, so the child reports them as
      // exit code 1.
      _exit(::testing::Test::HasFailure() ? 1 : code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child saw a failed check (1) or a setup error (3)";
    host = pc::HeadlessHost();  // the script ran in the child
  }
  // Both branches must leave the earlier content byte for byte, with nothing appended.
  EXPECT_EQ(LogFileBytes(), "earlier record\r\n");
}

}  // namespace
