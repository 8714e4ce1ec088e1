// The terminal front end as a user's terminal sees it: the real program run in a pseudo-terminal
// of 80 x 25, measured from outside. Prints
//   - the time from start to the first complete screen (median of several starts), beside the
//     same for ncurses_reference (a minimal ncurses program that fills the screen in colour,
//     built beside this one), started in turn with the program in the same run,
//   - the CPU time used while the editor sits idle for 10 s, and how often it woke up then
//     (voluntary context switches, from /proc),
//   - the time from a keystroke to the last byte of the screen update it causes (median),
//   - the bytes written to the terminal for one Space (and for F1, which redraws the preview),
//   - the peak resident memory (ru_maxrss when the program has ended),
//   - the time `runeloom --version` and `runeloom --help` take (median of several runs).
// An update counts as over once the terminal has been quiet for kQuiet; the time measured is
// to the last byte before that quiet.
//
// Usage: terminal_bench [path/to/runeloom]  (default: runeloom beside this program; the reference
// is always the one beside this program)
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr unsigned short kColumns = 80;
constexpr unsigned short kRows = 25;
constexpr auto kQuiet = std::chrono::milliseconds(40);
constexpr auto kStartLimit = std::chrono::seconds(10);
constexpr int kStarts = 9;
// The first screen takes a few milliseconds, and a busy machine spreads such times widely: it is
// measured over more starts, each program and the reference in turn.
constexpr int kFirstScreenStarts = 101;
constexpr auto kIdlePeriod = std::chrono::seconds(10);
constexpr int kKeystrokeRounds = 100;  // each round: Right, Space, Left, Space
constexpr int kFills = 20;

// The bottom edge of the log frame, the last thing of the first screen that is drawn.
constexpr std::string_view kLastOfFirstScreen = "BRELV.OUT";

struct Output {
  std::size_t bytes = 0;
  Clock::time_point last{};
  std::string text;
};

class Program {
 public:
  Program(const std::string& binary, const std::string& directory,
          const char* option = "--terminal") {
    winsize size{};
    size.ws_col = kColumns;
    size.ws_row = kRows;
    started_ = Clock::now();
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) Die("forkpty failed");
    if (pid_ == 0) {
      if (chdir(directory.c_str()) != 0) _exit(127);
      setenv("TERM", "xterm-256color", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      execl(binary.c_str(), binary.c_str(), option, static_cast<char*>(nullptr));
      _exit(127);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~Program() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Clock::time_point Started() const { return started_; }
  pid_t Pid() const { return pid_; }

  void Type(std::string_view keys) {
    if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
      Die("cannot type into the pseudo-terminal");
  }

  // Reads until the terminal has been quiet for `quiet`, or until `limit` has passed.
  // With `after`, the quiet counts only once that text has come: a program that the machine
  // starts late has not gone quiet before its first byte.
  Output ReadUntilQuiet(Clock::duration quiet, Clock::duration limit, std::string_view after = {}) {
    Output output;
    const Clock::time_point deadline = Clock::now() + limit;
    Clock::time_point lastActivity = Clock::now();
    while (true) {
      const Clock::time_point now = Clock::now();
      const bool started = after.empty() || output.text.find(after) != std::string::npos;
      if (now >= deadline || (started && now - lastActivity >= quiet)) break;
      const auto wait = (started ? std::min(deadline, lastActivity + quiet) : deadline) - now;
      const Read read = ReadSome(wait, output);
      if (read == Read::kEnd) break;
      if (read == Read::kData) lastActivity = output.last;
    }
    return output;
  }

  // Reads everything the terminal is sent for `period`, at the pace it comes.
  Output Drain(Clock::duration period) {
    Output output;
    const Clock::time_point deadline = Clock::now() + period;
    while (Clock::now() < deadline)
      if (ReadSome(deadline - Clock::now(), output) == Read::kEnd) break;
    return output;
  }

  // Waits for the end of the program; its exit code, and its peak memory in KiB.
  std::pair<int, long> Wait() {
    Output ignored;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline && ReadSome(deadline - Clock::now(), ignored) != Read::kEnd) {
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid_, &status, 0, &usage) != pid_) Die("wait4 failed");
    pid_ = -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
  }

 private:
  enum class Read { kData, kTimeout, kEnd };

  // One read of what the program has written, waiting up to `wait` for it. kEnd: the program
  // has closed the terminal (the master reads EIO once no process holds the other side).
  Read ReadSome(Clock::duration wait, Output& output) {
    pollfd fd{master_, POLLIN, 0};
    const auto timeout = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
    const int ready = poll(&fd, 1, static_cast<int>(std::max<decltype(timeout)>(timeout, 0)));
    if (ready < 0) return errno == EINTR ? Read::kTimeout : Read::kEnd;
    if (ready == 0) return Read::kTimeout;
    char buffer[4096];
    const ssize_t count = read(master_, buffer, sizeof buffer);
    if (count < 0 && errno == EAGAIN) return Read::kTimeout;
    if (count <= 0) return Read::kEnd;
    output.bytes += static_cast<std::size_t>(count);
    output.last = Clock::now();
    output.text.append(buffer, static_cast<std::size_t>(count));
    AnswerDeviceAttributes(output.text);
    return Read::kData;
  }

  // Every terminal answers Device Attributes, which the program asks at start; this one as a
  // terminal without pictures, so the figures are the text preview's.
  void AnswerDeviceAttributes(const std::string& text) {
    if (answered_ || text.find("\x1b[c") == std::string::npos) return;
    Type("\x1b[?62;1;2;6;22c");
    answered_ = true;
  }

  [[noreturn]] static void Die(const char* message) {
    std::fprintf(stderr, "terminal_bench: %s\n", message);
    std::exit(1);
  }

  int master_ = -1;
  pid_t pid_ = -1;
  Clock::time_point started_;
  bool answered_ = false;
};

// CPU time of a process so far: from the scheduler's count in nanoseconds where the kernel
// keeps one, else from the user and system clock ticks.
double CpuSeconds(pid_t pid) {
  const std::string process = "/proc/" + std::to_string(pid);
  std::ifstream schedstat(process + "/schedstat");
  unsigned long long nanoseconds = 0;
  if (schedstat >> nanoseconds) return static_cast<double>(nanoseconds) / 1e9;
  std::ifstream file(process + "/stat");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The fields after the command name, which may contain spaces, start after its ")".
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  unsigned long long user = 0, system = 0;
  for (int index = 3; fields >> field; ++index) {
    if (index == 14) user = std::stoull(field);
    if (index == 15) {
      system = std::stoull(field);
      break;
    }
  }
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// How many times the process has given up the processor by itself so far: each wake-up from a
// wait ends in one.
long VoluntarySwitches(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  constexpr std::string_view kField = "voluntary_ctxt_switches:";
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(kField)) return std::stol(line.substr(kField.size()));
  return -1;
}

// Runs the program with one option, its output thrown away; the time until it has ended.
Milliseconds TimeOption(const std::filesystem::path& binary, const char* option) {
  const Clock::time_point started = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) return Milliseconds(-1);
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execl(binary.c_str(), binary.c_str(), option, static_cast<char*>(nullptr));
    _exit(127);
  }
  waitpid(pid, nullptr, 0);
  return Clock::now() - started;
}

template <typename T>
T Median(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Starts the program and waits for its first screen; the time it took.
Milliseconds StartAndWaitForScreen(Program& program) {
  const Output output = program.ReadUntilQuiet(kQuiet, kStartLimit, kLastOfFirstScreen);
  if (output.text.find(kLastOfFirstScreen) == std::string::npos) {
    std::fprintf(stderr, "terminal_bench: no first screen within %lld s (%zu bytes)\n",
                 static_cast<long long>(kStartLimit.count()), output.bytes);
    std::exit(1);
  }
  return output.last - program.Started();
}

struct KeystrokeFigures {
  std::vector<double> milliseconds;
  std::vector<std::size_t> bytes;
};

void MeasureKeystroke(Program& program, std::string_view key, KeystrokeFigures& figures) {
  const Clock::time_point typed = Clock::now();
  program.Type(key);
  const Output output = program.ReadUntilQuiet(kQuiet, std::chrono::seconds(5));
  if (output.bytes == 0) return;  // nothing drawn: not an update to time
  figures.milliseconds.push_back(Milliseconds(output.last - typed).count());
  figures.bytes.push_back(output.bytes);
}

}  // namespace

int main(int argc, char** argv) {
  // Absolute: the program is started in a directory of its own.
  const std::filesystem::path binary = std::filesystem::absolute(
      argc > 1 ? std::filesystem::path(argv[1])
               : std::filesystem::canonical("/proc/self/exe").parent_path() / "runeloom");
  if (!std::filesystem::exists(binary)) {
    std::fprintf(stderr, "terminal_bench: %s not found\n", binary.c_str());
    return 1;
  }
  char pattern[] = "/tmp/terminal_bench.XXXXXX";
  const char* directory = mkdtemp(pattern);
  if (!directory) return 1;

  const std::filesystem::path reference =
      std::filesystem::canonical("/proc/self/exe").parent_path() / "ncurses_reference";
  std::vector<double> startTimes, referenceTimes;
  for (int start = 0; start < kFirstScreenStarts; ++start) {
    {
      Program program(binary, directory);
      startTimes.push_back(StartAndWaitForScreen(program).count());
    }
    Program program(reference, directory, nullptr);
    referenceTimes.push_back(StartAndWaitForScreen(program).count());
  }

  Program program(binary, directory);
  StartAndWaitForScreen(program);

  const double cpuBefore = CpuSeconds(program.Pid());
  const long switchesBefore = VoluntarySwitches(program.Pid());
  const Clock::time_point idleStart = Clock::now();
  const Output idleOutput = program.Drain(kIdlePeriod);
  const double idleSeconds = std::chrono::duration<double>(Clock::now() - idleStart).count();
  const double idleCpu = CpuSeconds(program.Pid()) - cpuBefore;
  const long idleSwitches = VoluntarySwitches(program.Pid()) - switchesBefore;

  KeystrokeFigures arrows, spaces;
  for (int round = 0; round < kKeystrokeRounds; ++round) {
    MeasureKeystroke(program, "\x1b[C", arrows);  // Right
    MeasureKeystroke(program, " ", spaces);
    MeasureKeystroke(program, "\x1b[D", arrows);  // Left
    MeasureKeystroke(program, " ", spaces);
  }

  // F1 fills the glyph with random rows: every preview cell changes with it.
  KeystrokeFigures fills;
  for (int fill = 0; fill < kFills; ++fill) MeasureKeystroke(program, "\x1bOP", fills);

  program.Type("\x1b");
  const auto [exitCode, peakKib] = program.Wait();

  std::vector<double> versionTimes, helpTimes;
  for (int run = 0; run < kStarts; ++run) {
    versionTimes.push_back(TimeOption(binary, "--version").count());
    helpTimes.push_back(TimeOption(binary, "--help").count());
  }
  std::filesystem::remove_all(directory);

  std::printf("terminal front end, %s in a pseudo-terminal of %d x %d (TERM=xterm-256color)\n",
              binary.c_str(), kColumns, kRows);
  std::printf(
      "  first complete screen:       %7.2f ms  (median of %d starts; ncurses_reference %.2f ms, "
      "ratio %.2fx; goal <= 1.1x)\n"
      "                               %7.2f ms  (fastest start; ncurses_reference %.2f ms, "
      "ratio %.2fx)\n",
      Median(startTimes), kFirstScreenStarts, Median(referenceTimes),
      Median(startTimes) / Median(referenceTimes),
      *std::min_element(startTimes.begin(), startTimes.end()),
      *std::min_element(referenceTimes.begin(), referenceTimes.end()),
      *std::min_element(startTimes.begin(), startTimes.end()) /
          *std::min_element(referenceTimes.begin(), referenceTimes.end()));
  std::printf(
      "  CPU while idle:              %7.3f %%   of a core over %.1f s, %zu bytes drawn"
      " (goal < 0.5 %%)\n",
      100.0 * idleCpu / idleSeconds, idleSeconds, idleOutput.bytes);
  std::printf(
      "  wake-ups while idle:         %7.2f /s  (voluntary context switches over %.1f s; "
      "goal <= 1 /s)\n",
      static_cast<double>(idleSwitches) / idleSeconds, idleSeconds);
  std::printf(
      "  keystroke to screen updated: %7.3f ms  (median of %zu: Space %.3f ms, arrow "
      "%.3f ms; goal < 2 ms)\n",
      Median([&] {
        std::vector<double> all = spaces.milliseconds;
        all.insert(all.end(), arrows.milliseconds.begin(), arrows.milliseconds.end());
        return all;
      }()),
      spaces.milliseconds.size() + arrows.milliseconds.size(), Median(spaces.milliseconds),
      Median(arrows.milliseconds));
  std::printf("  bytes written for one Space: %7zu     (median; max %zu; arrow %zu; goal < 300)\n",
              Median(spaces.bytes), *std::max_element(spaces.bytes.begin(), spaces.bytes.end()),
              Median(arrows.bytes));
  std::printf("  F1 (the whole glyph and all preview cells): %.3f ms, %zu bytes (median of %zu)\n",
              Median(fills.milliseconds), Median(fills.bytes), fills.bytes.size());
  std::printf("  peak memory:                 %7.2f MB  (ru_maxrss; goal < 6 MB)\n",
              static_cast<double>(peakKib) / 1024.0);
  std::printf("  --version / --help:          %7.2f / %.2f ms  (median of %d runs each)\n",
              Median(versionTimes), Median(helpTimes), kStarts);
  std::printf("  exit code after Esc:         %7d\n", exitCode);
  return exitCode == 0 ? 0 : 1;
}
