// The file services of the system for one text file at a time: bind a name, create or open for
// appending, write lines, close; and the directory search. Every call returns an error code
// the caller tests (0 for success), in the system's numbering: 2 file not found, 3 path not
// found, 4 too many open files, 5 access denied, 33 lock violation, 101 disk write error.
//
// A record reaches the disk whole or not at all: lines are kept until the close, which writes
// them in one call; when that fails, the file is put back as it was before the open.
// The file is opened for appending (O_APPEND), so the kernel puts each write at the end as it
// is at that moment: no record overwrites another's, even where the file system has no locks,
// and a file that may only be appended to (chattr +a) can be saved to. Several programs may
// append to one file at once: from the open to the close the file is also held under an
// exclusive advisory lock (flock), which orders the saves and guards the cut at an
// end-of-file mark; its end is found only once the lock is held. A record at a mark takes the
// mark's place: one write when it covers what followed the mark, else after cutting the file
// to the record's length, which keeps the mark. A program killed at any moment leaves the old
// text up to its mark or the new lines whole in the mark's place, never a fragment.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

namespace dos_error {
inline constexpr std::uint16_t kNone = 0;
inline constexpr std::uint16_t kFileNotFound = 2;
inline constexpr std::uint16_t kPathNotFound = 3;
inline constexpr std::uint16_t kTooManyOpenFiles = 4;
inline constexpr std::uint16_t kAccessDenied = 5;
inline constexpr std::uint16_t kNoMoreFiles = 18;
inline constexpr std::uint16_t kLockViolation = 33;  // another program held the file too long
inline constexpr std::uint16_t kFileNotOpen = 103;
inline constexpr std::uint16_t kDiskWriteError = 101;
}  // namespace dos_error

// The end-of-file mark, and how far from the end an append looks for it.
inline constexpr char kEndOfFileMark = 0x1A;
inline constexpr std::size_t kEndOfFileSearchLength = 128;

struct TextFile {
  std::string name;
  int handle = -1;
  bool created = false;      // made by this open: removed again if the close fails
  std::int64_t writeAt = 0;  // where the lines go: the end, or the end-of-file mark
  std::int64_t lengthBefore = 0;
  std::string tailBefore;          // the bytes from writeAt on, to put back after a failure
  std::string pending;             // lines written but not yet on the disk
  std::int64_t appendedAt = -1;    // where the close's append began, once it has written
  std::int64_t appendedBytes = 0;  // how much of it the system took
  // The last open found no locks on the file's system (some network file systems): the file
  // was opened and is appended to all the same.
  bool lockUnavailable = false;
  int hostError = 0;           // what the host system said about the last failure
  bool heldByAnother = false;  // the last failure: another program held the lock too long
};

std::uint16_t AssignFile(TextFile& file, std::string_view name);
// Creates the file (empty, normal attributes). A file that exists already is never emptied:
// the caller looked for it first, so another program made it in between, and the lines are
// appended to it instead. A symbolic link in the file's place is not followed.
std::uint16_t RewriteFile(TextFile& file);
// Opens an existing file for appending. When one of its last 128 bytes is an end-of-file mark,
// new lines replace everything from the first such mark on.
std::uint16_t AppendFile(TextFile& file);
// The text and a line end (CR LF).
std::uint16_t WriteFileLine(TextFile& file, std::string_view text);
std::uint16_t CloseFile(TextFile& file);
// The host system's words for the last failure, e.g. "Permission denied".
std::string FileErrorReason(const TextFile& file);

// How long an open waits for another program's lock before it fails with kLockViolation; tests
// shorten it. While it waits, the host glances at its input every few milliseconds, so a
// signal or a lost display ends the program at once.
inline constexpr std::chrono::milliseconds kDefaultLockWait{10000};
void SetLockWait(std::chrono::milliseconds wait);

// For tests: the steps of a save, and a procedure called after each of them in this process
// (nothing by default), so that a test can stop the process at a chosen step.
enum class FileStep {
  kOpened,   // opened, the lock not yet held
  kLocked,   // locked, the end found
  kCut,      // cut after an end-of-file mark to the length of the shorter lines to come
  kWritten,  // the lines written
  kSynced,   // on the disk, before the close that releases the lock
};
using FileStepHook = void (*)(FileStep);
void SetFileStepHook(FileStepHook hook);

// The directory search: 0 when an entry of that name exists (any kind of entry matches the
// attribute mask 3Fh), else an error code. The name is cut to 79 characters.
std::uint16_t FindFirstEntry(std::string_view name, std::uint8_t attributeMask);

}  // namespace pc
