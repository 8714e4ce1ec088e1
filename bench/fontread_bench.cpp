// Reading each font format runeloom --font and runeloom-font --base take, from a file as they
// do (goal: each under 20 ms): Debian's fonts where installed (console-setup-linux, unifont,
// xfonts-terminus, fonts-terminus-otb), their uncompressed forms and pcf2bdf's BDF written to a
// temporary folder first. Fonts that are not installed are left out.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fontfile/font_read.h"

namespace {

namespace fs = std::filesystem;

// One benchmark case: the label it is reported under and the file it reads, where an empty path
// marks an input that could not be made.
struct Input {
  const char* label;
  std::string path;
};

// Returns the whole decompressed file, read in 64 KiB pieces until gzread gives zero or an error;
// a file that cannot be opened gives an empty string.
std::string Gunzip(const std::string& path) {
  std::string out;
  if (gzFile file = gzopen(path.c_str(), "rb")) {
    char buffer[65536];
    for (int got; (got = gzread(file, buffer, sizeof buffer)) > 0;)
      out.append(buffer, static_cast<std::size_t>(got));
    gzclose(file);
  }
  return out;
}

// Collects everything pcf2bdf prints for the font, with its errors discarded; if the tool cannot
// be started or prints nothing, the result is empty.
std::string PcfToBdf(const std::string& pcf) {
  std::string out;
  if (std::FILE* pipe = popen(("pcf2bdf " + pcf + " 2>/dev/null").c_str(), "r")) {
    char buffer[65536];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      out.append(buffer, got);
    pclose(pipe);
  }
  return out;
}

// Each iteration loads from the file itself, so the time includes opening and reading it as the
// programs do; the first failure ends this case with the loader's message.
void BM_LoadFont(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    fontfile::ReadResult result = fontfile::LoadFont(path);
    if (!result.font) {
      state.SkipWithError(result.error.c_str());
      return;
    }
    benchmark::DoNotOptimize(result);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path scratch =
      fs::temp_directory_path() / ("runeloom-fontread-" + std::to_string(getpid()));
  fs::create_directories(scratch);
  const std::string uni2 = "/usr/share/consolefonts/Uni2-VGA16.psf.gz";
  const std::string terminusPcf = "/usr/share/fonts/X11/misc/ter-u16n_unicode.pcf.gz";
  // Writes the bytes into the scratch folder and returns the path, or an empty path when there
  // were no bytes, so a failed decompression or conversion drops its entry.
  auto put = [&](const char* name, const std::string& bytes) {
    const std::string path = (scratch / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return bytes.empty() ? std::string() : path;
  };
  const std::vector<Input> inputs = {
      {"PSF1 512 glyphs, gzip (Uni2-VGA16.psf.gz)", uni2},
      {"PSF1 512 glyphs (Uni2-VGA16.psf)", fs::exists(uni2) ? put("uni2.psf", Gunzip(uni2)) : ""},
      {"PSF2 256 glyphs (the standard font)", RUNELOOM_SOURCE_DIR "/assets/standard-vga-8x16.psf"},
      {"PCF, gzip (ter-u16n_unicode.pcf.gz, 1326 glyphs)", terminusPcf},
      {"PCF (ter-u16n_unicode.pcf)",
       fs::exists(terminusPcf) ? put("ter.pcf", Gunzip(terminusPcf)) : ""},
      {"BDF (pcf2bdf of ter-u16n_unicode)",
       fs::exists(terminusPcf) ? put("ter.bdf", PcfToBdf(terminusPcf)) : ""},
      {"OpenType bitmap (terminus-normal.otb, 9 strikes)",
       "/usr/share/fonts/opentype/terminus/terminus-normal.otb"},
      {"GNU Unifont .hex (unifont.hex, 57000 glyphs)", "/usr/share/unifont/unifont.hex"},
      {"raw 4096 bytes", put("font.f16", std::string(4096, '\x18'))},
  };
  for (const Input& input : inputs) {
    // Inputs that are not installed, or whose copy could not be made, are not registered.
    if (input.path.empty() || !fs::exists(input.path)) continue;
    benchmark::RegisterBenchmark(input.label, BM_LoadFont, input.path)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Removed only after every case has run, since several registered paths point into this folder.
  fs::remove_all(scratch);
  return 0;
}
