// The readers of the native build that need a library: zlib for gzip, FreeType for BDF, PCF and
// OpenType.
#pragma once

#include "fontfile/format_reader.h"

namespace fontfile {

bool RecognisesGzip(std::span<const std::uint8_t> start);
ReadResult ReadGzip(std::span<const std::uint8_t> bytes, const std::string& name);

bool RecognisesBdf(std::span<const std::uint8_t> start);
bool RecognisesPcf(std::span<const std::uint8_t> start);
bool RecognisesOpenType(std::span<const std::uint8_t> start);
// Any of the three; FreeType tells them apart again.
ReadResult ReadWithFreeType(std::span<const std::uint8_t> bytes, const std::string& name);

}  // namespace fontfile
