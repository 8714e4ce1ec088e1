// The preview's pictures as terminals see them: the real program run in a pseudo-terminal of
// 80 x 25 that plays a terminal answering the start-up questions as one without pictures, one
// that draws sixel images and one that speaks kitty's graphics protocol, with cells of several
// pixel sizes (reported through the window size). Prints for each
//   - the time from start to the first complete screen (median of several starts), beside the
//     text preview without the question (--text-preview),
//   - the time from a keystroke to the last byte of the update it causes (median), for Space
//     and for F1 (every pixel of the glyph changes),
//   - the bytes sent for one glyph change in all 32 preview cells (F1, median), and for Space.
// An update counts as over once the terminal has been quiet for kQuiet; the time measured is
// to the last byte before that quiet.
//
// Usage: terminal_graphics_bench [path/to/runeloom]  (default: runeloom beside this program)
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr unsigned short kColumns = 80;
constexpr unsigned short kRows = 25;
constexpr auto kQuiet = std::chrono::milliseconds(40);
constexpr auto kLimit = std::chrono::seconds(10);
constexpr int kStarts = 9;
constexpr int kRounds = 30;  // each: Space, F1

// The bottom edge of the log frame, the last text of the first screen.
constexpr std::string_view kLastOfFirstScreen = "BRELV.OUT";
constexpr std::string_view kKittyQuestion = "\x1b_Gi=31,";
constexpr std::string_view kAttributesQuestion = "\x1b[c";

struct Terminal {
  const char* name;
  std::string_view attributes;  // the answer to Device Attributes
  bool kitty;                   // answers the graphics query
};

constexpr Terminal kTextTerminal{"no pictures (text preview)", "\x1b[?62;1;2;6;22c", false};
constexpr Terminal kSixelTerminal{"sixel", "\x1b[?63;1;2;4;6;22c", false};
constexpr Terminal kKittyTerminal{"kitty graphics", "\x1b[?62;22c", true};

struct Cell {
  int width, height;
};

class Program {
 public:
  Program(const std::string& binary, const std::string& directory, const Terminal& terminal,
          Cell cell, bool textPreview)
      : terminal_(terminal) {
    winsize size{};
    size.ws_col = kColumns;
    size.ws_row = kRows;
    size.ws_xpixel = static_cast<unsigned short>(kColumns * cell.width);
    size.ws_ypixel = static_cast<unsigned short>(kRows * cell.height);
    started_ = Clock::now();
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) Die("forkpty failed");
    if (pid_ == 0) {
      if (chdir(directory.c_str()) != 0) _exit(127);
      setenv("TERM", "xterm-256color", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      for (const char* name : {"TMUX", "STY", "COLORTERM", "NO_COLOR"}) unsetenv(name);
      execl(binary.c_str(), binary.c_str(), "--terminal", textPreview ? "--text-preview" : nullptr,
            static_cast<char*>(nullptr));
      _exit(127);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~Program() {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    close(master_);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Clock::time_point Started() const { return started_; }

  void Type(std::string_view keys) {
    if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
      Die("cannot type into the pseudo-terminal");
  }

  struct Output {
    std::string text;
    Clock::time_point last{};
  };

  // Reads until the terminal has been quiet for kQuiet, answering the questions as they come.
  Output ReadUntilQuiet() {
    Output output;
    const Clock::time_point deadline = Clock::now() + kLimit;
    // The quiet counts once something has come: a loaded machine may be slow to start.
    Clock::time_point lastActivity = Clock::now();
    for (;;) {
      const Clock::time_point now = Clock::now();
      if (now >= deadline || (!output.text.empty() && now - lastActivity >= kQuiet)) break;
      const Clock::time_point until =
          output.text.empty() ? deadline : std::min(deadline, lastActivity + kQuiet);
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - now);
      pollfd fd{master_, POLLIN, 0};
      if (poll(&fd, 1, static_cast<int>(wait.count())) <= 0) continue;
      char buffer[8192];
      const ssize_t count = read(master_, buffer, sizeof buffer);
      if (count < 0 && errno == EAGAIN) continue;
      if (count <= 0) break;
      output.text.append(buffer, static_cast<std::size_t>(count));
      output.last = lastActivity = Clock::now();
      Answer(output.text);
    }
    return output;
  }

 private:
  void Answer(const std::string& text) {
    if (!answeredKitty_ && terminal_.kitty && text.find(kKittyQuestion) != std::string::npos) {
      Type("\x1b_Gi=31;OK\x1b\\");
      answeredKitty_ = true;
    }
    if (!answeredAttributes_ && text.find(kAttributesQuestion) != std::string::npos) {
      Type(terminal_.attributes);
      answeredAttributes_ = true;
    }
  }

  [[noreturn]] static void Die(const char* message) {
    std::fprintf(stderr, "terminal_graphics_bench: %s\n", message);
    std::exit(1);
  }

  const Terminal& terminal_;
  int master_ = -1;
  pid_t pid_ = -1;
  Clock::time_point started_;
  bool answeredKitty_ = false;
  bool answeredAttributes_ = false;
};

template <typename T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double FirstScreen(Program& program) {
  const Program::Output output = program.ReadUntilQuiet();
  if (output.text.find(kLastOfFirstScreen) == std::string::npos) {
    std::fprintf(stderr, "terminal_graphics_bench: no first screen (%zu bytes: %s)\n",
                 output.text.size(), output.text.substr(0, 200).c_str());
    std::exit(1);
  }
  return Milliseconds(output.last - program.Started()).count();
}

struct KeyFigures {
  std::vector<double> milliseconds;
  std::vector<std::size_t> bytes;
  std::vector<std::size_t> pictureBytes;
};

// The bytes of the pictures: the front end sends them between DECSC and DECRC, which ncurses
// does not use.
std::size_t PictureBytes(const std::string& text) {
  std::size_t bytes = 0;
  for (std::size_t at = 0; (at = text.find("\x1b"
                                           "7",
                                           at)) != std::string::npos;) {
    const std::size_t end = text.find(
        "\x1b"
        "8",
        at);
    if (end == std::string::npos) break;
    bytes += end + 2 - at;
    at = end + 2;
  }
  return bytes;
}

void Measure(Program& program, std::string_view key, KeyFigures& figures) {
  const Clock::time_point typed = Clock::now();
  program.Type(key);
  const Program::Output output = program.ReadUntilQuiet();
  if (output.text.empty()) return;
  figures.milliseconds.push_back(Milliseconds(output.last - typed).count());
  figures.bytes.push_back(output.text.size());
  figures.pictureBytes.push_back(PictureBytes(output.text));
}

void Report(const std::string& binary, const std::string& directory, const Terminal& terminal,
            Cell cell, bool textPreview) {
  std::vector<double> starts;
  for (int start = 0; start < kStarts; ++start) {
    Program program(binary, directory, terminal, cell, textPreview);
    starts.push_back(FirstScreen(program));
  }
  Program program(binary, directory, terminal, cell, textPreview);
  FirstScreen(program);
  KeyFigures spaces, fills;
  for (int round = 0; round < kRounds; ++round) {
    Measure(program, " ", spaces);
    Measure(program, "\x1bOP", fills);  // F1
  }
  std::printf("  %-28s %2d x %-2d %8.2f ms %8.3f ms %8.3f ms %7zu B %7zu B %7zu B\n",
              textPreview ? "--text-preview (no question)" : terminal.name, cell.width, cell.height,
              Median(starts), Median(spaces.milliseconds), Median(fills.milliseconds),
              Median(spaces.bytes), Median(fills.bytes), Median(fills.pictureBytes));
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path binary = std::filesystem::absolute(
      argc > 1 ? std::filesystem::path(argv[1])
               : std::filesystem::canonical("/proc/self/exe").parent_path() / "runeloom");
  if (!std::filesystem::exists(binary)) {
    std::fprintf(stderr, "terminal_graphics_bench: %s not found\n", binary.c_str());
    return 1;
  }
  char pattern[] = "/tmp/terminal_graphics_bench.XXXXXX";
  const char* directory = mkdtemp(pattern);
  if (!directory) return 1;
  std::printf("the preview's pictures, %s in a pseudo-terminal of %d x %d (TERM=xterm-256color)\n",
              binary.c_str(), kColumns, kRows);
  std::printf("  %-28s %-7s %11s %11s %11s %9s %9s %9s\n", "terminal", "cell", "first screen",
              "Space", "F1", "Space", "F1", "pictures");
  Report(binary, directory, kTextTerminal, {10, 20}, true);
  Report(binary, directory, kTextTerminal, {10, 20}, false);
  for (const Cell cell : {Cell{6, 13}, Cell{10, 20}, Cell{16, 32}}) {
    Report(binary, directory, kSixelTerminal, cell, false);
    Report(binary, directory, kKittyTerminal, cell, false);
  }
  std::printf(
      "  (medians: first screen of %d starts; key to last byte and bytes sent of %d each;\n"
      "   F1 changes the glyph in all 32 preview cells, \"pictures\" the bytes of its\n"
      "   pictures alone. Goals: first screen at most 10 ms more than without the\n"
      "   question; key to screen within 2x of the text preview; the pictures of one\n"
      "   glyph change at most 4 KB with sixel, 2 KB with kitty)\n",
      kStarts, kRounds);
  std::filesystem::remove_all(directory);
  return 0;
}
