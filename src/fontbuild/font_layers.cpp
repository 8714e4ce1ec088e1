#include "fontbuild/font_layers.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "pc/cp437.h"

namespace fontbuild {
namespace {

constexpr std::size_t kMagicBytes = 4;  // enough for either PSF mark

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool LooksLikePsf(std::FILE* file) {
  std::uint8_t start[kMagicBytes] = {};
  const std::size_t got = std::fread(start, 1, sizeof start, file);
  std::rewind(file);
  return pc::StartsLikePsf(std::span<const std::uint8_t>(start, got));
}

LayerResult Failed(std::string error) {
  LayerResult result;
  result.error = std::move(error);
  return result;
}

// A whole font file replaces the font so far.
LayerResult LoadWholeFont(const std::string& path, BuiltFont& font, const std::string& more) {
  pc::FontLoadResult loaded = pc::LoadFontFile(path);
  if (!loaded.font) return Failed(loaded.error + more);
  font.bitmap = *loaded.font;
  font.unicode = loaded.unicode ? *loaded.unicode : Cp437Table();
  font.changed.reset();
  LayerResult result;
  result.ok = true;
  return result;
}

}  // namespace

const pc::FontUnicodeTable& Cp437Table() {
  static const pc::FontUnicodeTable table = [] {
    pc::FontUnicodeTable built;
    for (const pc::Cp437Glyph& glyph : pc::kCp437) {
      if (pc::UnicodeToCp437(glyph.unicode) == glyph.code) {
        built[glyph.code].push_back(std::u32string(1, glyph.unicode));
      }
    }
    return built;
  }();
  return table;
}

BuiltFont StandardBuiltFont() { return {pc::StandardFont(), Cp437Table(), {}}; }

std::string RecordProblem(const std::string& file, std::size_t line, const std::string& what) {
  return file + ":" + std::to_string(line) + ": " + what;
}

LayerResult ApplyFontFile(const std::string& path, BuiltFont& font, const Warning& warn) {
  // Anything but a regular file goes to the font loader, which refuses it with its reason
  // (and does not hang on a named pipe).
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return LoadWholeFont(path, font, "");
  }
  const File file(std::fopen(path.c_str(), "rb"));
  if (!file) return Failed(path + ": " + std::strerror(errno));
  if (LooksLikePsf(file.get())) return LoadWholeFont(path, font, "");

  BuiltFont over = font;
  LayerResult result;
  const int error = ApplyRecords(
      file.get(), over, result.counts, std::nullopt,
      [&](std::size_t line, const std::string& what) { warn(RecordProblem(path, line, what)); });
  if (error != 0) return Failed(path + ": " + std::strerror(error));
  // No line that even starts like a record: a raw font, or nothing usable.
  if (result.counts.tagged == 0) {
    return LoadWholeFont(path, font, ", and it holds no \"{QXR\" records");
  }
  font = over;
  result.ok = true;
  result.records = true;
  return result;
}

}  // namespace fontbuild
