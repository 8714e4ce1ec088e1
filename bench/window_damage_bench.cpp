// The window front end as the X server sees it: the real program in a window at scale 2 under a
// private Xvfb, typed on with XTest and watched through XDamage, so that every figure ends at
// the moment the server received the new pixels, without polling screenshots. Prints
//   - the time from start to the first complete frame: the first damage after which the
//     editor's screen shows (median of several starts),
//   - the time from a keystroke to the damage it causes (median and 90th percentile),
//   - the CPU time per keystroke,
//   - the resident memory after the first keys and after many more, and the peak.
//
// Usage: window_damage_bench [path/to/runeloom] [keys]  (default: runeloom beside this program,
// 40000 keys). Extra options for runeloom can follow, e.g. --accelerated.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr int kScale = 2;
constexpr int kCellWidth = 9 * kScale, kCellHeight = 16 * kScale;
// The cell that shows the active character's value, black until the editor, ready for keys,
// draws it (column 49, row 17, 1-based). Any lit pixel tells: the accelerated renderer's
// window has a DirectColor visual, whose pixel values are not plain RGB.
constexpr int kReadyColumn = 48, kReadyRow = 16;
constexpr int kStarts = 5;
constexpr int kLatencySamples = 300;
constexpr int kWarmUpKeys = 1000;
constexpr auto kEventLimit = std::chrono::seconds(10);
constexpr auto kSettle = std::chrono::milliseconds(15);

[[noreturn]] void Die(const std::string& message) {
  std::fprintf(stderr, "window_damage_bench: %s\n", message.c_str());
  std::exit(1);
}

pid_t Spawn(const std::vector<std::string>& arguments, const char* directory) {
  const pid_t pid = fork();
  if (pid < 0) Die("fork failed");
  if (pid > 0) return pid;
  if (directory && chdir(directory) != 0) _exit(127);
  const int devNull = open("/dev/null", O_WRONLY);
  dup2(devNull, STDOUT_FILENO);
  dup2(devNull, STDERR_FILENO);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

void Stop(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// A private X server: Xvfb writes the display number it picked to a pipe. -noreset keeps it
// from resetting, and turning connections away, each time its last client leaves.
class Server {
 public:
  Server() {
    int fds[2];
    if (pipe(fds) != 0) Die("pipe failed");
    pid_ = Spawn({"Xvfb", "-noreset", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                  "1600x900x24", "-nolisten", "tcp"},
                 nullptr);
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) Die("Xvfb did not start");
    name_ = ":" + number;
  }
  ~Server() { Stop(pid_); }
  const std::string& Name() const { return name_; }

 private:
  pid_t pid_;
  std::string name_;
};

long StatusKib(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
  return 0;
}

double CpuMilliseconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long user = 0, system = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) user = std::stol(field);
    if (i == 15) system = std::stol(field);
  }
  return 1000.0 * static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

class Watcher {
 public:
  explicit Watcher(const std::string& displayName) {
    display_ = XOpenDisplay(displayName.c_str());
    if (!display_) Die("cannot connect to " + displayName);
    int error;
    if (!XDamageQueryExtension(display_, &damageEvent_, &error)) Die("no XDamage");
    int major, minor;
    if (!XTestQueryExtension(display_, &error, &error, &major, &minor)) Die("no XTest");
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, False);
  }
  ~Watcher() { XCloseDisplay(display_); }

  // Waits for the program's window to be created and mapped, watching its damage from its
  // creation on, so that no frame is missed.
  void FindWindow(pid_t pid) {
    pid_ = pid;
    window_ = 0;
    const auto limit = Clock::now() + kEventLimit;
    while (!window_) {
      XEvent event;
      if (!NextEvent(event, limit)) Die("the program's window did not appear");
    }
  }

  // The time of the next damage to the window.
  std::optional<Clock::time_point> NextDamage(Clock::time_point limit) {
    XEvent event;
    while (NextEvent(event, limit))
      if (event.type == damageEvent_ + XDamageNotify &&
          reinterpret_cast<XDamageNotifyEvent&>(event).drawable == window_)
        return Clock::now();
    return std::nullopt;
  }

  // Takes the events already there, after a short quiet time.
  void Drain() {
    const auto until = Clock::now() + kSettle;
    XEvent event;
    while (NextEvent(event, until)) {
    }
  }

  bool ReadyCellShows() {
    XImage* image = XGetImage(display_, window_, kReadyColumn * kCellWidth, kReadyRow * kCellHeight,
                              kCellWidth, kCellHeight, AllPlanes, ZPixmap);
    if (!image) return false;
    bool shows = false;
    for (int y = 0; y < kCellHeight && !shows; ++y)
      for (int x = 0; x < kCellWidth && !shows; ++x)
        shows = (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
    XDestroyImage(image);
    return shows;
  }

  void Type(KeySym key) {
    const KeyCode code = XKeysymToKeycode(display_, key);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XFlush(display_);
  }

 private:
  // The next event, after following the program's windows: SDL makes the window anew when the
  // accelerated renderer needs another visual, and the newest one mapped is the one watched.
  bool NextEvent(XEvent& event, Clock::time_point limit) {
    while (XPending(display_) == 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(limit - Clock::now());
      if (left.count() <= 0) return false;
      pollfd fd{ConnectionNumber(display_), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(left.count()));
    }
    XNextEvent(display_, &event);
    if (event.type == CreateNotify) {
      XDamageCreate(display_, event.xcreatewindow.window, XDamageReportRawRectangles);
    } else if (event.type == MapNotify && OwnedBy(event.xmap.window, pid_)) {
      window_ = event.xmap.window;
      XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
      XSync(display_, False);
    }
    return true;
  }

  bool OwnedBy(Window window, pid_t pid) {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display_, "_NET_WM_PID", False);
    bool owned = false;
    if (XGetWindowProperty(display_, window, property, 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &after, &data) == Success &&
        data && items == 1)
      owned = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
    if (data) XFree(data);
    return owned;
  }

  Display* display_;
  int damageEvent_ = 0;
  pid_t pid_ = 0;
  Window window_ = 0;
};

class Program {
 public:
  Program(const std::string& binary, const std::vector<std::string>& options,
          const std::string& displayName, const std::string& directory) {
    setenv("DISPLAY", displayName.c_str(), 1);
    std::vector<std::string> arguments{binary, "--window", "--scale", std::to_string(kScale)};
    arguments.insert(arguments.end(), options.begin(), options.end());
    started_ = Clock::now();
    pid_ = Spawn(arguments, directory.c_str());
  }
  ~Program() { Stop(pid_); }
  pid_t Pid() const { return pid_; }
  Clock::time_point Started() const { return started_; }

 private:
  pid_t pid_;
  Clock::time_point started_;
};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Percentile90(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() * 9 / 10];
}

// Start to the first damage after which the editor's screen shows.
double FirstCompleteFrame(Watcher& watcher, const Program& program) {
  watcher.FindWindow(program.Pid());
  const auto limit = Clock::now() + kEventLimit;
  while (const auto damage = watcher.NextDamage(limit))
    if (watcher.ReadyCellShows()) return Milliseconds(*damage - program.Started()).count();
  Die("the editor's screen did not show");
}

// Space flips the pixel under the grid cursor, Right and Left move it: each key is one frame.
constexpr KeySym kKeyCycle[] = {XK_space, XK_Right, XK_space, XK_Left};

void TypeKeys(Watcher& watcher, long count) {
  for (long i = 0; i < count; ++i) {
    watcher.Type(kKeyCycle[i % std::size(kKeyCycle)]);
    if (!watcher.NextDamage(Clock::now() + kEventLimit)) Die("a key changed nothing");
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string binary =
      std::filesystem::absolute(argc > 1
                                    ? std::filesystem::path(argv[1])
                                    : std::filesystem::path(argv[0]).parent_path() / "runeloom")
          .string();
  const long keys = argc > 2 ? std::atol(argv[2]) : 40000;
  const std::vector<std::string> options(argv + std::min(argc, 3), argv + argc);
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("runeloom-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(directory);

  Server server;
  Watcher watcher(server.Name());

  std::vector<double> firstFrames;
  for (int start = 0; start < kStarts; ++start) {
    Program program(binary, options, server.Name(), directory.string());
    firstFrames.push_back(FirstCompleteFrame(watcher, program));
  }

  Program program(binary, options, server.Name(), directory.string());
  FirstCompleteFrame(watcher, program);
  watcher.Drain();
  std::vector<double> latencies;
  for (int i = 0; i < kLatencySamples; ++i) {
    const auto typed = Clock::now();
    watcher.Type(kKeyCycle[i % std::size(kKeyCycle)]);
    const auto damage = watcher.NextDamage(typed + kEventLimit);
    if (!damage) Die("a key changed nothing");
    latencies.push_back(Milliseconds(*damage - typed).count());
    watcher.Drain();
  }

  TypeKeys(watcher, kWarmUpKeys);
  watcher.Drain();
  const long rssWarm = StatusKib(program.Pid(), "VmRSS");
  const double cpuBefore = CpuMilliseconds(program.Pid());
  TypeKeys(watcher, keys);
  watcher.Drain();
  const double cpuPerKey = (CpuMilliseconds(program.Pid()) - cpuBefore) / static_cast<double>(keys);
  const long rssAfter = StatusKib(program.Pid(), "VmRSS");
  const long peak = StatusKib(program.Pid(), "VmHWM");
  std::filesystem::remove_all(directory);

  std::printf("first complete frame (median of %d starts): %.1f ms (goal under 80 ms)\n", kStarts,
              Median(firstFrames));
  std::printf(
      "key to pixels (%d keys): median %.2f ms, 90th percentile %.2f ms (goal under 4 ms)\n",
      kLatencySamples, Median(latencies), Percentile90(latencies));
  std::printf("CPU per key: %.2f ms\n", cpuPerKey);
  std::printf(
      "resident memory after %d keys: %.1f MiB, after %ld more: %.1f MiB "
      "(growth %+.2f MiB, goal under 2)\n",
      kWarmUpKeys, rssWarm / 1024.0, keys, rssAfter / 1024.0, (rssAfter - rssWarm) / 1024.0);
  std::printf("peak resident memory: %.1f MiB (goal under 20 MiB)\n", peak / 1024.0);
  return 0;
}
