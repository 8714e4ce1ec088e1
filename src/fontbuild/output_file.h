// Output written where the user meant it: a file replaced whole or not at all, a device or
// pipe written to as it is.
#pragma once

#include <string>
#include <string_view>

namespace fontbuild {

// Writes bytes to what path names, following symbolic links to the file they lead to:
// - a regular file, or a name not yet taken, is replaced whole: the bytes go to a temporary
//   file beside it that is then renamed over it, keeping the old file's permissions (and its
//   owner, where allowed), so that a reader sees the old file or the new one and a failed run
//   leaves nothing behind; a link to it stays a link;
// - anything else (a terminal, a pipe, a device such as /dev/null) is opened and written to.
// The result is empty on success, else names path and the reason.
std::string WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace fontbuild
