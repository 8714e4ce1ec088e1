/*
 * Connects the page's font files with the font builder. TakeChosenFont asks the page for the path
 * of a chosen file, applies that file over the standard font, deletes it and reports the outcome
 * through web_font_result. web_build_font and web_build_sample_font both read kLogFileName's
 * records over the standard font through BuildFromLog and hand the result to the page as bytes. A
 * PNG goes out as chart pixels with the chart's width and height; every other format goes out as
 * file bytes with width and height 0.
 */
#include "web/web_fonts.h"

#include <emscripten.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "common/version.h"
#include "editor/glyph_record.h"
#include "fontbuild/font_layers.h"
#include "fontbuild/font_writers.h"

namespace {

// The page's answers from chosenFontPath: -1 means nothing new was chosen, 0 means the standard
// font, and any other value means the path was written into the buffer.
constexpr int kNoFontChosen = -1;
constexpr int kStandardFontChosen = 0;
constexpr int kPathSize = 256;  // the page keeps chosen files in a short folder, names cut short

// The bridge to the page (src/web/page.js).
// clang-format off
EM_JS(int, web_chosen_font_path, (char* path, int size), {
  return Module.runeloom.chosenFontPath(path, size);
});
// The standard font reports both texts empty.
EM_JS(void, web_font_result, (const char* error, const char* problems), {
  Module.runeloom.fontResult(UTF8ToString(error), UTF8ToString(problems));
});
// HEAPU8.slice copies the bytes out of the module's memory, so the buffer may be freed as soon as
// the call returns.
EM_JS(void, web_built_file, (const char* name, const void* bytes, int size, int width, int height,
                             const char* summary), {
  Module.runeloom.builtFile(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size), width, height,
                            UTF8ToString(summary));
});
EM_JS(void, web_build_failed, (const char* error), {
  Module.runeloom.buildFailed(UTF8ToString(error));
});
EM_JS(void, web_sample_font_built, (const void* bytes, int size), {
  Module.runeloom.sampleFontBuilt(HEAPU8.slice(bytes, bytes + size));
});
// clang-format on

struct FileCloser {
  // The deleter for the unique_ptr in BuildFromLog; unique_ptr calls it only for a file that
  // opened.
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// If a format has no row in kFormats, this gives an empty view, and the built file is then named
// just "brelv".
std::string_view FirstExtension(fontbuild::Format format) {
  for (const fontbuild::FormatRow& row : fontbuild::kFormats)
    if (row.format == format) return row.extensions[0];
  return {};
}

// For example, Plural(1, "record", "records") gives "1 record" and Plural(3, ...) gives "3
// records".
std::string Plural(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

namespace web {

void TakeChosenFont(std::optional<pc::FontBitmap>& font) {
  char path[kPathSize] = {};
  const int chosen = web_chosen_font_path(path, kPathSize);
  if (chosen == kNoFontChosen) return;
  if (chosen == kStandardFontChosen) {
    font.reset();
    web_font_result("", "");
    return;
  }
  // Each problem is followed by a line end.
  std::string problems;
  fontbuild::BuiltFont built = fontbuild::StandardBuiltFont();
  const fontbuild::LayerResult layer = fontbuild::ApplyFontFile(
      path, built, [&](const std::string& problem) { problems += problem + "\n"; });
  // The page's copy of the file is deleted once it has been read, whether or not it could be used.
  std::remove(path);
  if (layer.glyphs > pc::kFontGlyphCount) {
    problems += fontbuild::AdapterTakesFirstGlyphs(path, layer.glyphs) + "\n";
  }
  // The font is replaced only on success; on failure it stays as it was, and the error goes to the
  // page.
  if (layer.ok) font = built.bitmap;
  web_font_result(layer.error.c_str(), problems.c_str());
}

}  // namespace web

namespace {

// What a file built from brelv.out holds besides the glyphs, as runeloom-font writes it.
fontbuild::FontFileOptions FileOptions(const std::string& name) {
  fontbuild::FontFileOptions options;
  options.symbol = fontbuild::SymbolFromPath(name);
  options.names.version = std::string(kVersion);
  return options;
}

// found and error are kept apart so that web_build_font can tell a missing log ("no records yet")
// from one that cannot be read.
struct LogBuild {
  fontbuild::BuiltFont font = fontbuild::StandardBuiltFont();
  fontbuild::RecordCounts counts;
  std::string problems;  // the malformed lines, each after a line end
  std::string error;     // when brelv.out cannot be read
  bool found = false;    // brelv.out exists
};

// brelv.out's records over the standard font.
LogBuild BuildFromLog() {
  LogBuild build;
  const std::string log(kLogFileName);
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(log.c_str(), "rb"));
  // With no log, the standard font is returned unchanged, which is what the sample font falls back
  // to.
  if (!file) return build;
  build.found = true;
  // Returns an errno value, with 0 meaning the file was read to its end. Malformed lines are
  // counted in counts and do not count as an error.
  const int error = fontbuild::ApplyRecords(file.get(), build.font, build.counts, std::nullopt,
                                            [&](std::size_t line, const std::string& what) {
                                              // Each problem starts with a line end, so the
                                              // problems follow the summary's last colon one to a
                                              // line.
                                              build.problems +=
                                                  "\n" + fontbuild::RecordProblem(log, line, what);
                                            });
  if (error != 0) build.error = log + ": " + std::strerror(error);
  return build;
}

}  // namespace

// The format is checked before the log is read, so an unknown name fails even when no log exists.
extern "C" EMSCRIPTEN_KEEPALIVE void web_build_font(const char* formatName) {
  const std::optional<fontbuild::Format> format = fontbuild::FormatNamed(formatName);
  if (!format) {
    web_build_failed((std::string("no format ") + formatName).c_str());
    return;
  }
  const LogBuild build = BuildFromLog();
  if (!build.found) {
    web_build_failed((std::string(kLogFileName) + " holds no records yet").c_str());
    return;
  }
  if (!build.error.empty()) {
    web_build_failed(build.error.c_str());
    return;
  }
  const std::string name = "brelv" + std::string(FirstExtension(*format));
  // For example, 3 records that changed 1 code give "…: 3 records for 1 code from " followed by
  // the log's name.
  std::string summary = name + ": " + Plural(build.counts.records, "record", "records") + " for " +
                        Plural(build.font.changed.count(), "code", "codes") + " from " +
                        std::string(kLogFileName);
  if (build.counts.malformed > 0) {
    summary += "; skipped " + Plural(build.counts.malformed, "invalid line:", "invalid lines:") +
               build.problems;
  }
  if (*format == fontbuild::Format::kPng) {
    const fontbuild::ChartImage pixels = fontbuild::ChartPixels(build.font);
    web_built_file(name.c_str(), pixels.data(), static_cast<int>(pixels.size()),
                   fontbuild::kChartWidth, fontbuild::kChartHeight, summary.c_str());
    return;
  }
  const std::string bytes = fontbuild::FontBytes(*format, build.font, FileOptions(name));
  // A width and height of 0 tell the page that it has a finished file, not pixels to encode.
  web_built_file(name.c_str(), bytes.data(), static_cast<int>(bytes.size()), 0, 0, summary.c_str());
}

// Unlike web_build_font, this ignores found and error: a missing or unreadable log still gives a
// font, the standard one.
extern "C" EMSCRIPTEN_KEEPALIVE void web_build_sample_font() {
  const LogBuild build = BuildFromLog();
  const std::string bytes =
      fontbuild::FontBytes(fontbuild::Format::kTtf, build.font, FileOptions("brelv.ttf"));
  web_sample_font_built(bytes.data(), static_cast<int>(bytes.size()));
}
