#include "fontfile/font_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "fontfile/cp437_table.h"
#include "fontfile/format_reader.h"

namespace fontfile {
namespace {

ReadResult Fail(const std::string& name, const std::string& what) {
  return {std::nullopt, name + ": " + what};
}

// The readers to try on bytes: all of them, or those of uncompressed formats.
ReadResult ReadWith(std::span<const std::uint8_t> bytes, const std::string& name,
                    bool compressedToo) {
  for (const FormatReader& reader : Readers()) {
    if (reader.compressed && !compressedToo) continue;
    if (reader.recognises(bytes)) return reader.read(bytes, name);
  }
  // A raw dump of the adapter's font memory has no mark, only its size.
  if (bytes.size() == pc::kRawFontSize) return ReadPsf(bytes, name);
  return Fail(name, "not a font runeloom reads (" + FormatsRead() + ", or raw 4096 bytes; " +
                        std::to_string(bytes.size()) + " bytes)");
}

// The whole file at fd, at most pc::kMaxFontFileSize bytes; reads to the end rather than
// trusting the size, which may change while reading.
std::optional<std::string> ReadAll(int fd, std::size_t sizeHint, std::vector<std::uint8_t>& bytes) {
  bytes.resize(sizeHint + 1);  // one byte past the end shows that the file grew
  std::size_t have = 0;
  for (;;) {
    if (have == bytes.size()) {
      if (bytes.size() > pc::kMaxFontFileSize) {
        return "file is larger than 16 MiB; a font file is at most 16 MiB";
      }
      bytes.resize(std::min(bytes.size() * 2, pc::kMaxFontFileSize + 1));
    }
    const ssize_t got = read(fd, bytes.data() + have, bytes.size() - have);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::strerror(errno);
    }
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  bytes.resize(have);
  return std::nullopt;
}

}  // namespace

bool RecognisesPsf(std::span<const std::uint8_t> start) { return pc::StartsLikePsf(start); }

ReadResult ReadPsf(std::span<const std::uint8_t> bytes, const std::string& name) {
  pc::FontLoadResult parsed = pc::ParseFont(bytes, name);
  if (!parsed.font) return {std::nullopt, std::move(parsed.error)};
  Font font{*parsed.font, parsed.unicode ? std::move(*parsed.unicode) : Cp437Table(),
            std::move(parsed.extra), 0};
  return {std::move(font), {}};
}

ReadResult ReadUncompressed(std::span<const std::uint8_t> bytes, const std::string& name) {
  return ReadWith(bytes, name, false);
}

ReadResult ReadFont(std::span<const std::uint8_t> bytes, const std::string& name) {
  return ReadWith(bytes, name, true);
}

bool LooksLikeFont(std::span<const std::uint8_t> start) {
  return std::any_of(Readers().begin(), Readers().end(),
                     [&](const FormatReader& reader) { return reader.recognises(start); });
}

std::string FormatsRead() {
  std::string plain, compressed;
  for (const FormatReader& reader : Readers()) {
    std::string& names = reader.compressed ? compressed : plain;
    names += (names.empty() ? "" : ", ") + std::string(reader.name);
  }
  return compressed.empty() ? plain : plain + ", each plain or " + compressed;
}

ReadResult LoadFont(const std::string& path) {
  // O_NONBLOCK keeps a named pipe from hanging the open; it is refused below anyway.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Fail(path, std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};

  struct stat info {};
  if (fstat(fd, &info) != 0) return Fail(path, std::strerror(errno));
  if (S_ISDIR(info.st_mode)) return Fail(path, std::strerror(EISDIR));
  if (!S_ISREG(info.st_mode)) return Fail(path, "not a regular file");
  if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > pc::kMaxFontFileSize) {
    return Fail(
        path, "file is " + std::to_string(info.st_size) + " bytes; a font file is at most 16 MiB");
  }
  std::vector<std::uint8_t> bytes;
  if (std::optional<std::string> error =
          ReadAll(fd, static_cast<std::size_t>(info.st_size), bytes)) {
    return Fail(path, *error);
  }
  return ReadFont(bytes, path);
}

}  // namespace fontfile
