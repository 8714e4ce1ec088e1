// The formats a build reads, in the order they are tried: each recognises its own mark at the
// start of a file and reads the whole file. The native build and the web page's differ
// (readers_native.cpp, readers_web.cpp); font_read.cpp tries them in turn.
#pragma once

#include <span>
#include <string_view>

#include "fontfile/font_read.h"

namespace fontfile {

struct FormatReader {
  std::string_view name;  // for messages: "PSF2", "BDF", ...
  bool compressed;        // its contents are another format's file
  bool (*recognises)(std::span<const std::uint8_t> start);
  ReadResult (*read)(std::span<const std::uint8_t> bytes, const std::string& name);
};

std::span<const FormatReader> Readers();

// What a compressed file becomes, read again; the reader of a compressed format calls it with
// the contents, which are not themselves compressed.
ReadResult ReadUncompressed(std::span<const std::uint8_t> bytes, const std::string& name);

// The readers every build has.
bool RecognisesPsf(std::span<const std::uint8_t> start);
ReadResult ReadPsf(std::span<const std::uint8_t> bytes, const std::string& name);
bool RecognisesHex(std::span<const std::uint8_t> start);
ReadResult ReadHex(std::span<const std::uint8_t> bytes, const std::string& name);

}  // namespace fontfile
