#include "pc/font_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "utf8/utf8.h"

namespace pc {
namespace {

constexpr std::uint8_t kPsf1Magic[] = {0x36, 0x04};
constexpr std::size_t kPsf1HeaderSize = 4;
constexpr std::uint8_t kPsf1Mode512 = 0x01;
constexpr std::uint8_t kPsf1ModeHasTable = 0x02;
constexpr std::uint8_t kPsf1ModeHasSequences = 0x04;
constexpr std::uint16_t kPsf1Sequence = 0xFFFE;
constexpr std::uint16_t kPsf1EndOfGlyph = 0xFFFF;

constexpr std::uint8_t kPsf2Magic[] = {0x72, 0xB5, 0x4A, 0x86};
constexpr std::size_t kPsf2HeaderSize = 32;
constexpr std::uint32_t kPsf2HasTable = 0x01;
constexpr std::uint8_t kPsf2Sequence = 0xFE;
constexpr std::uint8_t kPsf2EndOfGlyph = 0xFF;

constexpr const char* kNeeded = "; an 8 x 16 font is needed";

bool StartsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> magic) {
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

std::uint32_t ReadLe32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return std::uint32_t{bytes[offset]} | std::uint32_t{bytes[offset + 1]} << 8 |
         std::uint32_t{bytes[offset + 2]} << 16 | std::uint32_t{bytes[offset + 3]} << 24;
}

FontLoadResult Fail(const std::string& name, const std::string& what) {
  return {std::nullopt, name + ": " + what, std::nullopt};
}

// Copies the first 256 glyphs of 16 bytes each, starting at offset; the caller has checked that
// they are there.
FontLoadResult Glyphs(std::span<const std::uint8_t> bytes, std::size_t offset) {
  FontBitmap font;
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), kRawFontSize, font.rows.begin());
  return {font, {}, std::nullopt};
}

// Reads the texts of one glyph's table entry: units from next() up to the end mark, a
// sequence mark starting a new text. Gives nothing when the table ends early or is damaged.
template <typename Next>
std::optional<std::vector<std::u32string>> ReadEntry(Next next, char32_t sequenceMark,
                                                     char32_t endMark) {
  std::vector<std::u32string> texts;
  bool inSequence = false;
  for (;;) {
    const std::optional<char32_t> unit = next();
    if (!unit) return std::nullopt;
    if (*unit == endMark) return texts;
    if (*unit == sequenceMark) {
      texts.emplace_back();
      inSequence = true;
    } else if (inSequence) {
      texts.back().push_back(*unit);
    } else {
      texts.emplace_back(1, *unit);
    }
  }
}

// The entries of the first 256 glyphs; readUnit reads the table's next unit.
template <typename ReadUnit>
std::optional<FontUnicodeTable> ReadTable(ReadUnit readUnit, char32_t sequenceMark,
                                          char32_t endMark) {
  FontUnicodeTable table;
  for (std::vector<std::u32string>& entry : table) {
    std::optional<std::vector<std::u32string>> texts = ReadEntry(readUnit, sequenceMark, endMark);
    if (!texts) return std::nullopt;
    entry = std::move(*texts);
  }
  return table;
}

std::optional<FontUnicodeTable> Psf1Table(std::span<const std::uint8_t> bytes, std::size_t at) {
  auto next = [&]() -> std::optional<char32_t> {
    if (at + 2 > bytes.size()) return std::nullopt;
    const char32_t unit = bytes[at] | bytes[at + 1] << 8;
    at += 2;
    return unit;
  };
  return ReadTable(next, kPsf1Sequence, kPsf1EndOfGlyph);
}

// The end and sequence marks are bytes that never start a UTF-8 character, so they are told
// apart before decoding.
std::optional<FontUnicodeTable> Psf2Table(std::span<const std::uint8_t> bytes, std::size_t at) {
  constexpr char32_t kSequence = 0x110000, kEnd = 0x110001;  // beyond Unicode
  auto next = [&]() -> std::optional<char32_t> {
    if (at >= bytes.size()) return std::nullopt;
    if (bytes[at] == kPsf2Sequence || bytes[at] == kPsf2EndOfGlyph) {
      return bytes[at++] == kPsf2Sequence ? kSequence : kEnd;
    }
    return utf8::Decode(bytes, at);
  };
  return ReadTable(next, kSequence, kEnd);
}

std::string Truncated(const char* format, std::uint64_t glyphs, std::uint64_t needed,
                      std::size_t have) {
  return std::string(format) + " glyph data is cut short: " + std::to_string(glyphs) +
         " glyphs need " + std::to_string(needed) + " bytes, the file has " + std::to_string(have);
}

FontLoadResult ParsePsf1(std::span<const std::uint8_t> bytes, const std::string& name) {
  if (bytes.size() < kPsf1HeaderSize) {
    return Fail(name, "PSF1 header is cut short (" + std::to_string(bytes.size()) + " bytes)");
  }
  const std::uint8_t mode = bytes[2];
  const std::uint8_t height = bytes[3];
  if (height != kGlyphHeight) {
    return Fail(name, "PSF1 glyphs are " + std::to_string(height) + " rows high" + kNeeded);
  }
  const std::uint64_t glyphs = (mode & kPsf1Mode512) != 0 ? 512 : 256;
  const std::uint64_t needed = kPsf1HeaderSize + glyphs * kGlyphHeight;
  if (bytes.size() < needed) return Fail(name, Truncated("PSF1", glyphs, needed, bytes.size()));
  FontLoadResult result = Glyphs(bytes, kPsf1HeaderSize);
  if ((mode & (kPsf1ModeHasTable | kPsf1ModeHasSequences)) != 0) {
    result.unicode = Psf1Table(bytes, needed);
  }
  return result;
}

FontLoadResult ParsePsf2(std::span<const std::uint8_t> bytes, const std::string& name) {
  if (bytes.size() < kPsf2HeaderSize) {
    return Fail(name, "PSF2 header is cut short (" + std::to_string(bytes.size()) + " bytes)");
  }
  const std::uint32_t header_size = ReadLe32(bytes, 8);
  const std::uint32_t length = ReadLe32(bytes, 16);
  const std::uint32_t glyph_size = ReadLe32(bytes, 20);
  const std::uint32_t height = ReadLe32(bytes, 24);
  const std::uint32_t width = ReadLe32(bytes, 28);

  if (header_size < kPsf2HeaderSize) {
    return Fail(name, "PSF2 header size " + std::to_string(header_size) +
                          " is smaller than the 32-byte header");
  }
  if (header_size > bytes.size()) {
    return Fail(name, "PSF2 header size " + std::to_string(header_size) +
                          " points past the end of the file (" + std::to_string(bytes.size()) +
                          " bytes)");
  }
  if (width != 8) {
    return Fail(name, "PSF2 glyphs are " + std::to_string(width) + " pixels wide" + kNeeded);
  }
  if (height != kGlyphHeight) {
    return Fail(name, "PSF2 glyphs are " + std::to_string(height) + " pixels high" + kNeeded);
  }
  // One byte per row for 8 pixels, so 16 bytes per glyph.
  if (glyph_size != kGlyphHeight) {
    return Fail(name, "PSF2 glyphs take " + std::to_string(glyph_size) +
                          " bytes each; 8 x 16 glyphs take 16");
  }
  if (length < kFontGlyphCount) {
    return Fail(name, "PSF2 font has " + std::to_string(length) + " glyphs; 256 are needed");
  }
  // All three are below 2^32 and glyph_size is 16, so this cannot overflow 64 bits.
  const std::uint64_t needed = std::uint64_t{header_size} + std::uint64_t{length} * glyph_size;
  if (bytes.size() < needed) return Fail(name, Truncated("PSF2", length, needed, bytes.size()));
  FontLoadResult result = Glyphs(bytes, header_size);
  if ((ReadLe32(bytes, 12) & kPsf2HasTable) != 0) result.unicode = Psf2Table(bytes, needed);
  return result;
}

}  // namespace

FontLoadResult ParseFont(std::span<const std::uint8_t> bytes, const std::string& name) {
  if (StartsWith(bytes, kPsf2Magic)) return ParsePsf2(bytes, name);
  if (StartsWith(bytes, kPsf1Magic)) return ParsePsf1(bytes, name);
  if (bytes.size() == kRawFontSize) return Glyphs(bytes, 0);
  return Fail(name, "not a PSF1 or PSF2 font and not a raw 4096-byte font (" +
                        std::to_string(bytes.size()) + " bytes)");
}

bool StartsLikePsf(std::span<const std::uint8_t> bytes) {
  return StartsWith(bytes, kPsf2Magic) || StartsWith(bytes, kPsf1Magic);
}

FontLoadResult LoadFontFile(const std::string& path) {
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
  if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > kMaxFontFileSize) {
    return Fail(
        path, "file is " + std::to_string(info.st_size) + " bytes; a font file is at most 16 MiB");
  }

  // Reads to the end rather than trusting the size, which may change while reading; one byte
  // past the limit is enough to know the file grew too large.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t have = 0;
  for (;;) {
    if (have == bytes.size()) {
      if (bytes.size() > kMaxFontFileSize) {
        return Fail(path, "file is larger than 16 MiB; a font file is at most 16 MiB");
      }
      bytes.resize(std::min(bytes.size() * 2, kMaxFontFileSize + 1));
    }
    const ssize_t got = read(fd, bytes.data() + have, bytes.size() - have);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Fail(path, std::strerror(errno));
    }
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  bytes.resize(have);
  return ParseFont(bytes, path);
}

const FontBitmap& StandardFont() {
  static const FontBitmap font = [] {
    const std::span<const unsigned char> data = StandardFontData();
    FontLoadResult result = ParseFont(data, "standard font");
    if (!result.font) {
      std::fprintf(stderr, "runeloom: the built-in font is damaged: %s\n", result.error.c_str());
      std::abort();
    }
    return *result.font;
  }();
  return font;
}

}  // namespace pc
