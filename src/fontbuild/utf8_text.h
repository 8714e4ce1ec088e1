// UTF-8 read into characters, for the names a font holds.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fontbuild {

// The characters of text, or nothing when it is not well-formed UTF-8.
std::optional<std::u32string> DecodeUtf8(std::string_view text);

}  // namespace fontbuild
