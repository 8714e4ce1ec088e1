// Every font format through the one entry point, on arbitrary bytes: gzip, BDF, PCF and
// OpenType (through FreeType), GNU Unifont .hex, PSF and raw dumps. Every input gives either a
// font or an error that names the file, never both and never a crash; a font's counts are in
// range. The same bytes gzip-compressed give the same font or the same error, and read from a
// file the same again.
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "fontfile/font_read.h"
#include "fuzz_support.h"

namespace {

const std::string kName = "fuzz.font";

bool SameFont(const fontfile::ReadResult& a, const fontfile::ReadResult& b) {
  if (a.font.has_value() != b.font.has_value() || a.error != b.error) return false;
  if (!a.font) return true;
  return a.font->bitmap == b.font->bitmap && a.font->unicode == b.font->unicode &&
         a.font->extra == b.font->extra && a.font->missing == b.font->missing;
}

void CheckResult(const fontfile::ReadResult& result, const std::string& name) {
  if (result.font.has_value() == !result.error.empty()) {
    fuzz::Fail("font %d and error \"%s\"", result.font.has_value(), result.error.c_str());
  }
  if (!result.font) {
    if (!result.error.starts_with(name + ":") || result.error.size() <= name.size() + 2) {
      fuzz::Fail("error without the name or a reason: \"%s\"", result.error.c_str());
    }
    return;
  }
  if (result.font->missing > pc::kFontGlyphCount) fuzz::Fail("%zu missing", result.font->missing);
  if (result.font->extra.unicode.size() != result.font->extra.glyphs.size()) {
    fuzz::Fail("%zu extra glyphs, %zu table entries", result.font->extra.glyphs.size(),
               result.font->extra.unicode.size());
  }
}

std::vector<std::uint8_t> Gzip(std::span<const std::uint8_t> bytes) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    fuzz::Fail("deflateInit2");
  }
  std::vector<std::uint8_t> out(deflateBound(&stream, bytes.size()) + 64);
  stream.next_in = const_cast<Bytef*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) fuzz::Fail("deflate");
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

std::string fontPath;

void RemoveFontFile() { unlink(fontPath.c_str()); }

void WriteFontFile(std::span<const std::uint8_t> bytes) {
  const int fd = open(fontPath.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) fuzz::Fail("cannot write the temporary font file");
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) fuzz::Fail("cannot write the temporary font file");
    done += static_cast<std::size_t>(n);
  }
  close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  pattern += "/runeloom-fontfile-fuzz-XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) fuzz::Fail("cannot make a temporary file");
  close(fd);
  fontPath = pattern;
  std::atexit(RemoveFontFile);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const fontfile::ReadResult read = fontfile::ReadFont(bytes, kName);
  CheckResult(read, kName);

  // Compressed once, the same; a compressed input compressed again is not read through twice.
  if (size < 2 || data[0] != 0x1F || data[1] != 0x8B) {
    const fontfile::ReadResult unzipped = fontfile::ReadFont(Gzip(bytes), kName);
    if (!SameFont(read, unzipped)) {
      fuzz::Fail("gzip-compressed it reads otherwise: \"%s\" / \"%s\"", read.error.c_str(),
                 unzipped.error.c_str());
    }
  }

  WriteFontFile(bytes);
  fontfile::ReadResult loaded = fontfile::LoadFont(fontPath);
  CheckResult(loaded, fontPath);
  if (!loaded.font && loaded.error.starts_with(fontPath)) {
    loaded.error = kName + loaded.error.substr(fontPath.size());
  }
  if (!SameFont(read, loaded)) fuzz::Fail("the file reads otherwise than its bytes");
  return 0;
}
