/*
 * Puts a file onto a BuiltFont in one of two ways. A whole font file replaces the bitmap, the
 * Unicode table and the extra glyphs. A records file is applied to a copy, and that copy replaces
 * the font only when at least one tagged line was seen. ApplyFontFile sends non-regular files, and
 * files whose first bytes look like a font, to fontfile::LoadFont. Any other file is read as
 * records; a file with no tagged line falls back to LoadWholeFont, whose refusal, with the records
 * note appended, becomes the error.
 */
#include "fontbuild/font_layers.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "fontfile/cp437_table.h"
#include "fontfile/font_read.h"

namespace fontbuild {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Reads at most kSniffSize bytes, so a shorter file gives a shorter span. The rewind lets
// ApplyRecords read the file from its first line.
bool LooksLikeFont(std::FILE* file) {
  std::uint8_t start[fontfile::kSniffSize] = {};
  const std::size_t got = std::fread(start, 1, sizeof start, file);
  std::rewind(file);
  return fontfile::LooksLikeFont(std::span<const std::uint8_t>(start, got));
}

LayerResult Failed(std::string error) {
  LayerResult result;
  result.error = std::move(error);
  return result;
}

// A whole font file replaces the font so far.
LayerResult LoadWholeFont(const std::string& path, BuiltFont& font, const std::string& more,
                          const Warning& warn) {
  fontfile::ReadResult loaded = fontfile::LoadFont(path);
  if (!loaded.font) return Failed(loaded.error + more);
  font.bitmap = loaded.font->bitmap;
  font.unicode = std::move(loaded.font->unicode);
  font.extra = std::move(loaded.font->extra);
  // None of the loaded glyphs counts as changed, so the chart draws none of them in the changed
  // colours.
  font.changed.reset();
  if (loaded.font->missing > 0) {
    warn(path + ": the font lacks " + std::to_string(loaded.font->missing) +
         " of the 256 codes; they keep the standard font's glyphs");
  }
  LayerResult result;
  result.ok = true;
  // The 256 codes plus any extra glyphs past them.
  result.glyphs = pc::kFontGlyphCount + font.extra.glyphs.size();
  return result;
}

}  // namespace

const pc::FontUnicodeTable& Cp437Table() { return fontfile::Cp437Table(); }

BuiltFont StandardBuiltFont() { return {pc::StandardFont(), Cp437Table(), {}, {}}; }

std::string AdapterTakesFirstGlyphs(const std::string& path, std::size_t glyphs) {
  return path + ": " + std::to_string(glyphs) + " glyphs; the adapter takes the first " +
         std::to_string(pc::kFontGlyphCount);
}

std::string RecordProblem(const std::string& file, std::size_t line, const std::string& what) {
  return file + ":" + std::to_string(line) + ": " + what;
}

LayerResult ApplyFontFile(const std::string& path, BuiltFont& font, const Warning& warn) {
  // Anything but a regular file goes to the font reader, which refuses it with its reason
  // (and does not hang on a named pipe).
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return LoadWholeFont(path, font, "", warn);
  }
  // The file is closed on every return below.
  const File file(std::fopen(path.c_str(), "rb"));
  if (!file) return Failed(path + ": " + std::strerror(errno));
  if (LooksLikeFont(file.get())) return LoadWholeFont(path, font, "", warn);

  // Records go into a copy, so a read error, or a file with no records, leaves font as it was.
  BuiltFont over = font;
  LayerResult result;
  const int error = ApplyRecords(
      file.get(), over, result.counts, std::nullopt,
      [&](std::size_t line, const std::string& what) { warn(RecordProblem(path, line, what)); });
  if (error != 0) return Failed(path + ": " + ReadProblem(error));
  // No line that even starts like a record: a raw font, or nothing usable.
  if (result.counts.tagged == 0) {
    return LoadWholeFont(path, font, ", and it holds no \"{QXR\" records", warn);
  }
  font = over;
  result.ok = true;
  result.records = true;
  return result;
}

}  // namespace fontbuild
