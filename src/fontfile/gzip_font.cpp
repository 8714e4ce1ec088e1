// gzip-compressed fonts, as Debian ships every console font and many X11 ones: the contents,
// read again as any uncompressed format, at most pc::kMaxFontFileSize bytes of them.
#include <zlib.h>

#include <vector>

#include "fontfile/readers_native.h"

namespace fontfile {
namespace {

constexpr std::uint8_t kGzipMagic[] = {0x1F, 0x8B};
constexpr int kGzipWindowBits = 15 + 16;  // the largest window, gzip's header only
constexpr std::size_t kFirstOutput = 64 * 1024;

}  // namespace

bool RecognisesGzip(std::span<const std::uint8_t> start) {
  return start.size() >= sizeof kGzipMagic && start[0] == kGzipMagic[0] &&
         start[1] == kGzipMagic[1];
}

ReadResult ReadGzip(std::span<const std::uint8_t> bytes, const std::string& name) {
  z_stream stream{};
  if (inflateInit2(&stream, kGzipWindowBits) != Z_OK) {
    return {std::nullopt, name + ": cannot start decompressing"};
  }
  struct Ender {
    z_stream* stream;
    ~Ender() { inflateEnd(stream); }
  } ender{&stream};
  // zlib takes no const input but does not write to it.
  stream.next_in = const_cast<Bytef*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());  // at most pc::kMaxFontFileSize
  std::vector<std::uint8_t> out(kFirstOutput);
  std::size_t have = 0;
  const std::string tooLarge =
      name + ": uncompressed it is larger than 16 MiB; a font file is at most 16 MiB";
  for (;;) {
    if (have == out.size()) {
      if (out.size() > pc::kMaxFontFileSize) return {std::nullopt, tooLarge};
      out.resize(std::min(out.size() * 2, pc::kMaxFontFileSize + 1));
    }
    stream.next_out = out.data() + have;
    stream.avail_out = static_cast<uInt>(out.size() - have);
    const int status = inflate(&stream, Z_NO_FLUSH);
    have = out.size() - stream.avail_out;
    if (status == Z_STREAM_END) break;
    if (status == Z_BUF_ERROR && stream.avail_in == 0) {
      return {std::nullopt, name + ": the gzip-compressed data is cut short"};
    }
    if (status != Z_OK && status != Z_BUF_ERROR) {
      return {std::nullopt, name + ": the gzip-compressed data is damaged (" +
                                (stream.msg != nullptr ? std::string(stream.msg)
                                                       : "zlib error " + std::to_string(status)) +
                                ")"};
    }
  }
  if (have > pc::kMaxFontFileSize) return {std::nullopt, tooLarge};
  out.resize(have);
  return ReadUncompressed(out, name);
}

}  // namespace fontfile
