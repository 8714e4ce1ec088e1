// runeloom-font on a long history: the real program builds a PSF from a records file of
// 1,000,000 records (the goal is under 0.5 s) and from one of 1,000, measured from outside.
// Prints, for each, the median wall time of several runs and the CPU time of that run (the two
// differ when the machine is busy), the rate in records per second and the peak resident
// memory, which should not grow with the file. Then the sfnt writers in this process: the
// median time to build an OTB and a TTF of 256 glyphs (the goal is under 20 ms each), and the
// whole program writing each from the 1,000-record history.
//
// Usage: fontbuild_bench [path/to/runeloom-font]  (default: runeloom-font beside this program)
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fontbuild/font_layers.h"
#include "fontbuild/font_writers.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;
constexpr int kWriterRuns = 51;
constexpr long kRecordCounts[] = {1000, 1000000};

// A history as the editor writes it: CR LF, a comment on each record, every code in turn.
void WriteHistory(const fs::path& path, long records) {
  std::ofstream out(path, std::ios::binary);
  std::string line;
  for (long i = 0; i < records; ++i) {
    const int code = static_cast<int>(i % 256);
    char head[16];
    std::snprintf(head, sizeof head, "{QXR %03d", code);
    line = head;
    for (int row = 0; row < 16; ++row) line += ", " + std::to_string((i * 7 + row * 31) % 256);
    line += "}{*Char #" + std::to_string(code) + "}\r\n";
    out << line;
  }
}

struct RunFigures {
  double seconds;
  double cpuSeconds;
  long peakKib;
  bool operator<(const RunFigures& other) const { return seconds < other.seconds; }
};

double Seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

// One run of the program; its wall time and its own peak resident memory.
RunFigures RunOnce(const std::string& program, const fs::path& records, const fs::path& output) {
  const std::string out = output.string(), in = records.string();
  std::vector<char*> argv = {
      const_cast<char*>(program.c_str()), const_cast<char*>("-q"),       const_cast<char*>("-o"),
      const_cast<char*>(out.c_str()),     const_cast<char*>(in.c_str()), nullptr};
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    std::perror("posix_spawn");
    std::exit(1);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "runeloom-font failed\n");
    std::exit(1);
  }
  return {seconds, Seconds(usage.ru_utime) + Seconds(usage.ru_stime), usage.ru_maxrss};
}

// The median time to build format's file from every glyph of the standard font changed, in
// milliseconds.
double WriterMilliseconds(fontbuild::Format format) {
  fontbuild::BuiltFont font = fontbuild::StandardBuiltFont();
  for (std::size_t i = 0; i < font.bitmap.rows.size(); ++i)
    font.bitmap.rows[i] = static_cast<std::uint8_t>(font.bitmap.rows[i] ^ (i * 37 % 251));
  std::vector<double> times;
  std::size_t bytes = 0;
  for (int run = 0; run < kWriterRuns; ++run) {
    const auto start = Clock::now();
    bytes += fontbuild::FontBytes(format, font, {}).size();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  if (bytes == 0) std::exit(1);
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program =
      argc > 1 ? argv[1] : (fs::path(argv[0]).parent_path() / "runeloom-font").string();
  const fs::path dir = fs::temp_directory_path() / ("fontbuild-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  for (const long records : kRecordCounts) {
    const fs::path history = dir / "brelv.out";
    WriteHistory(history, records);
    std::vector<RunFigures> runs;
    long peak = 0;
    for (int run = 0; run < kRuns; ++run) {
      runs.push_back(RunOnce(program, history, dir / "out.psf"));
      peak = std::max(peak, runs.back().peakKib);
    }
    std::sort(runs.begin(), runs.end());
    const RunFigures& median = runs[runs.size() / 2];
    std::printf(
        "%8ld records, %6.1f MB: median %.3f s, CPU %.3f s (%.1f M records/s), peak memory %ld "
        "KiB\n",
        records, static_cast<double>(fs::file_size(history)) / 1e6, median.seconds,
        median.cpuSeconds, static_cast<double>(records) / median.seconds / 1e6, peak);
  }
  for (const fontbuild::Format format : {fontbuild::Format::kOtb, fontbuild::Format::kTtf}) {
    const std::string name(fontbuild::FormatName(format));
    std::printf("%s of 256 glyphs: median %.2f ms to build in the process", name.c_str(),
                WriterMilliseconds(format));
    WriteHistory(dir / "brelv.out", kRecordCounts[0]);
    std::vector<RunFigures> runs;
    for (int run = 0; run < kRuns; ++run) {
      runs.push_back(RunOnce(program, dir / "brelv.out", dir / ("out." + name)));
    }
    std::sort(runs.begin(), runs.end());
    std::printf(", %.1f ms for runeloom-font from %ld records\n",
                runs[runs.size() / 2].seconds * 1000, kRecordCounts[0]);
  }
  fs::remove_all(dir);
  return 0;
}
