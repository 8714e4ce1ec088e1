// The window front end as the X server sees it: the real program in a window under a private
// Xvfb, typed on with XTest and watched through XDamage, so that every figure ends at the moment
// the server received the new pixels, without polling screenshots. Each figure is printed beside
// the same measure of gbdfed (Debian's GTK bitmap font editor) in the same run, its arrow keys
// moving the selection in its font grid. Prints
//   - the time from start to the first complete frame: the first damage after which the
//     editor's screen shows (median of several starts); for gbdfed, its window's first damage,
//   - the time from a keystroke to the damage it causes (median and 90th percentile), at scales
//     1, 2 and 3,
//   - the CPU time per keystroke,
//   - the resident memory after the first keys and after many more, and the peak.
//
// Usage: window_damage_bench [path/to/runeloom] [keys]  (default: runeloom beside this program,
// 40000 keys). Extra options for runeloom can follow, e.g. --accelerated. gbdfed opens a BDF of
// the standard font that runeloom-font (beside runeloom) writes; without gbdfed, or with
// RUNELOOM_BENCH_NO_PEER=1, the peer's column is left out.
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

constexpr int kScales[] = {1, 2, 3};
constexpr int kMainScale = 2;  // for the first frame, the CPU per key and the memory
constexpr int kCellWidth = 9, kCellHeight = 16;
// The cell that shows the active character's value, black until the editor, ready for keys,
// draws it (column 49, row 17, 1-based). Any lit pixel tells: the accelerated renderer's
// window has a DirectColor visual, whose pixel values are not plain RGB.
constexpr int kReadyColumn = 48, kReadyRow = 16;
constexpr int kStarts = 5;
constexpr int kLatencySamples = 300;
constexpr int kWarmUpKeys = 1000;
constexpr auto kEventLimit = std::chrono::seconds(10);
constexpr auto kSettle = std::chrono::milliseconds(15);
// A key's update comes as several damage events (a rectangle each) in a burst: the next key
// waits for a gap this long, so that the keys never run ahead of the program.
constexpr auto kBurstGap = std::chrono::milliseconds(3);

std::vector<pid_t> children;  // killed when the bench gives up

[[noreturn]] void Die(const std::string& message) {
  std::fprintf(stderr, "window_damage_bench: %s\n", message.c_str());
  for (const pid_t child : children) kill(child, SIGKILL);
  std::exit(1);
}

pid_t Spawn(const std::vector<std::string>& arguments, const char* directory) {
  const pid_t pid = fork();
  if (pid < 0) Die("fork failed");
  if (pid > 0) {
    children.push_back(pid);
    return pid;
  }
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
                  "2400x1300x24", "-nolisten", "tcp"},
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

// Windows come and go while they are followed (GTK makes short-lived ones): an error on one
// already gone is no failure.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

class Watcher {
 public:
  explicit Watcher(const std::string& displayName) {
    XSetErrorHandler(IgnoreError);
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

  // Takes the events that come until none has for `quiet`.
  void Drain(std::chrono::milliseconds quiet = kSettle) {
    XEvent event;
    while (NextEvent(event, Clock::now() + quiet)) {
    }
  }

  bool ReadyCellShows(int scale) {
    const int width = kCellWidth * scale, height = kCellHeight * scale;
    XImage* image = XGetImage(display_, window_, kReadyColumn * width, kReadyRow * height, width,
                              height, AllPlanes, ZPixmap);
    if (!image) return false;
    bool shows = false;
    for (int y = 0; y < height && !shows; ++y)
      for (int x = 0; x < width && !shows; ++x) shows = (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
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
  Program(const std::vector<std::string>& arguments, const std::string& displayName,
          const std::string& directory) {
    setenv("DISPLAY", displayName.c_str(), 1);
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

// What is measured: runeloom at a scale, or the peer.
struct Subject {
  std::vector<std::string> arguments;
  int scale;                     // runeloom's; 0 for the peer
  std::vector<KeySym> keyCycle;  // each key changes the picture
};

// Space flips the pixel under the grid cursor, Right and Left move it: each key is one frame.
const std::vector<KeySym> kRuneloomKeys{XK_space, XK_Right, XK_space, XK_Left};
// gbdfed's arrow keys move the selection to the next glyph in its font grid and back.
const std::vector<KeySym> kPeerKeys{XK_Right, XK_Left};

// Start to the first damage after which the editor's screen shows; for the peer, its first.
double FirstCompleteFrame(Watcher& watcher, const Program& program, const Subject& subject) {
  watcher.FindWindow(program.Pid());
  const auto limit = Clock::now() + kEventLimit;
  while (const auto damage = watcher.NextDamage(limit))
    if (subject.scale == 0 || watcher.ReadyCellShows(subject.scale))
      return Milliseconds(*damage - program.Started()).count();
  Die("the editor's screen did not show");
}

void TypeKeys(Watcher& watcher, const Subject& subject, long count) {
  for (long i = 0; i < count; ++i) {
    watcher.Type(subject.keyCycle[static_cast<std::size_t>(i) % subject.keyCycle.size()]);
    if (!watcher.NextDamage(Clock::now() + kEventLimit)) Die("a key changed nothing");
    watcher.Drain(kBurstGap);
  }
}

struct Figures {
  double firstFrame = 0;
  double latencyMedian = 0, latency90 = 0;
  double cpuPerKey = 0;
  long rssWarm = 0, rssAfter = 0, peak = 0;
};

// Key to damage, each key typed after the last one's pixels arrived and the window was quiet.
std::vector<double> Latencies(Watcher& watcher, const Subject& subject) {
  std::vector<double> latencies;
  for (int i = 0; i < kLatencySamples; ++i) {
    const auto typed = Clock::now();
    watcher.Type(subject.keyCycle[static_cast<std::size_t>(i) % subject.keyCycle.size()]);
    const auto damage = watcher.NextDamage(typed + kEventLimit);
    if (!damage) Die("a key changed nothing");
    latencies.push_back(Milliseconds(*damage - typed).count());
    watcher.Drain();
  }
  return latencies;
}

// Every figure for one subject; the first frame from several starts when `starts` is above 0,
// the CPU and memory after `keys` more keys when it is above 0.
Figures Measure(Watcher& watcher, const Subject& subject, const std::string& displayName,
                const std::string& directory, int starts, long keys) {
  Figures figures;
  std::vector<double> firstFrames;
  for (int start = 0; start < starts; ++start) {
    const Program program(subject.arguments, displayName, directory);
    firstFrames.push_back(FirstCompleteFrame(watcher, program, subject));
  }
  if (!firstFrames.empty()) figures.firstFrame = Median(firstFrames);

  const Program program(subject.arguments, displayName, directory);
  FirstCompleteFrame(watcher, program, subject);
  watcher.Drain();
  const std::vector<double> latencies = Latencies(watcher, subject);
  figures.latencyMedian = Median(latencies);
  figures.latency90 = Percentile90(latencies);
  if (keys <= 0) return figures;

  TypeKeys(watcher, subject, kWarmUpKeys);
  watcher.Drain();
  figures.rssWarm = StatusKib(program.Pid(), "VmRSS");
  const double cpuBefore = CpuMilliseconds(program.Pid());
  TypeKeys(watcher, subject, keys);
  watcher.Drain();
  figures.cpuPerKey = (CpuMilliseconds(program.Pid()) - cpuBefore) / static_cast<double>(keys);
  figures.rssAfter = StatusKib(program.Pid(), "VmRSS");
  figures.peak = StatusKib(program.Pid(), "VmHWM");
  return figures;
}

// A BDF of the standard font for gbdfed, written by runeloom-font.
std::optional<std::string> PeerFont(const std::filesystem::path& binary,
                                    const std::filesystem::path& directory) {
  const std::filesystem::path builder = binary.parent_path() / "runeloom-font";
  const std::filesystem::path records = directory / "none.out", font = directory / "peer.bdf";
  std::ofstream(records).close();
  const std::string command =
      builder.string() + " -q -o " + font.string() + " " + records.string() + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return std::nullopt;
  return font.string();
}

bool HavePeer() {
  const char* skip = std::getenv("RUNELOOM_BENCH_NO_PEER");
  return (skip == nullptr || std::string(skip) != "1") &&
         std::system("command -v gbdfed >/dev/null 2>&1") == 0;
}

// "value" or "value (gbdfed: peer, ratio x)".
std::string Beside(double value, const std::optional<double>& peer, const char* format) {
  char text[160];
  std::snprintf(text, sizeof text, format, value);
  std::string line = text;
  if (!peer) return line;
  char peerText[160];
  std::snprintf(peerText, sizeof peerText, format, *peer);
  char ratio[64];
  std::snprintf(ratio, sizeof ratio, "%.2fx", *peer > 0 ? value / *peer : 0.0);
  return line + "  | gbdfed " + peerText + "  | ratio " + ratio;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path binary = std::filesystem::absolute(
      argc > 1 ? std::filesystem::path(argv[1])
               : std::filesystem::path(argv[0]).parent_path() / "runeloom");
  const long keys = argc > 2 ? std::atol(argv[2]) : 40000;
  const std::vector<std::string> options(argv + std::min(argc, 3), argv + argc);
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("runeloom-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(directory);

  Server server;
  Watcher watcher(server.Name());
  const auto runeloomAt = [&](int scale) {
    Subject subject{
        {binary.string(), "--window", "--scale", std::to_string(scale)}, scale, kRuneloomKeys};
    subject.arguments.insert(subject.arguments.end(), options.begin(), options.end());
    return subject;
  };

  std::optional<Figures> peer;
  if (HavePeer()) {
    if (const std::optional<std::string> font = PeerFont(binary, directory))
      peer = Measure(watcher, {{"gbdfed", *font}, 0, kPeerKeys}, server.Name(), directory.string(),
                     kStarts, keys);
  }
  const auto peerOf = [&](double Figures::*field) {
    return peer ? std::optional<double>((*peer).*field) : std::nullopt;
  };

  const Figures main =
      Measure(watcher, runeloomAt(kMainScale), server.Name(), directory.string(), kStarts, keys);
  // gbdfed's figure is its window's first damage, whatever it shows.
  std::printf("first complete frame at scale %d (median of %d starts): %s\n", kMainScale, kStarts,
              Beside(main.firstFrame, peerOf(&Figures::firstFrame), "%.1f ms").c_str());
  for (const int scale : kScales) {
    const Figures figures = scale == kMainScale ? main
                                                : Measure(watcher, runeloomAt(scale), server.Name(),
                                                          directory.string(), 0, 0);
    std::printf("key to pixels at scale %d (%d keys), median: %s\n", scale, kLatencySamples,
                Beside(figures.latencyMedian, peerOf(&Figures::latencyMedian), "%.2f ms").c_str());
    std::printf("key to pixels at scale %d, 90th percentile: %s\n", scale,
                Beside(figures.latency90, peerOf(&Figures::latency90), "%.2f ms").c_str());
  }
  std::printf("CPU per key at scale %d (%ld keys): %s\n", kMainScale, keys,
              Beside(main.cpuPerKey, peerOf(&Figures::cpuPerKey), "%.3f ms").c_str());
  std::printf(
      "resident memory after %d keys: %.1f MiB, after %ld more: %.1f MiB (growth %+.2f MiB, goal "
      "under 2)\n",
      kWarmUpKeys, main.rssWarm / 1024.0, keys, main.rssAfter / 1024.0,
      (main.rssAfter - main.rssWarm) / 1024.0);
  const auto mib = [](const Figures& figures) { return figures.peak / 1024.0; };
  std::printf("peak resident memory: %s\n",
              Beside(mib(main), peer ? std::optional<double>(mib(*peer)) : std::nullopt, "%.1f MiB")
                  .c_str());
  std::filesystem::remove_all(directory);
  return 0;
}
