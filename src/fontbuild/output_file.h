// Files written whole or not at all.
#pragma once

#include <string>
#include <string_view>

namespace fontbuild {

// Writes bytes to a temporary file beside path, then renames it over path, so that a reader
// sees the old file or the new one and a failed run leaves nothing behind. The result is empty
// on success, else names path and the reason.
std::string WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace fontbuild
