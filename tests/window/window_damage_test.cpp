// What the window sends the X server, watched through XDamage under a private Xvfb: a key
// sends only the cells it changed, a blink phase change only the blinking cells. The damage
// is read as the server reports it (raw rectangles), the pixels with XGetImage.
// gtest before the X headers, whose macros (None, Bool) would clash with it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pc/bios_video.h"
#include "pc/machine.h"
#include "window/window_host.h"

// clang-format off
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
// clang-format on
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kScale = 2;
constexpr int kCellWidth = 9 * kScale, kCellHeight = 16 * kScale;
constexpr auto kQuiet = 400ms;     // no damage for this long: the window has settled
constexpr auto kEventLimit = 20s;  // generous: the machine may be busy
// The cell showing the active character's value, black until the editor is ready for keys.
constexpr int kReadyColumn = 48, kReadyRow = 16;

using CellSet = std::set<std::pair<int, int>>;  // (column, row)

pid_t Spawn(const std::vector<std::string>& arguments, const char* directory) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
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
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

int IgnoreError(Display*, XErrorEvent*) { return 0; }

// A private Xvfb and a connection to it that follows windows and collects their damage.
class DamageWatch {
 public:
  bool Start(std::string& why) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    server_ = Spawn({"Xvfb", "-noreset", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                     "1600x900x24", "-nolisten", "tcp"},
                    nullptr);
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
      why = "Xvfb did not start";
      return false;
    }
    name_ = ":" + number;
    display_ = XOpenDisplay(name_.c_str());
    int error;
    if (!display_ || !XDamageQueryExtension(display_, &damageEvent_, &error)) {
      why = "no XDamage on " + name_;
      return false;
    }
    XSetErrorHandler(IgnoreError);
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    XSync(display_, False);
    return true;
  }
  ~DamageWatch() {
    if (display_) XCloseDisplay(display_);
    Stop(server_);
  }
  const std::string& Name() const { return name_; }

  // Waits for a window of this process to be mapped; damage is watched from its creation on.
  bool FindWindow(pid_t pid) {
    pid_ = pid;
    const auto limit = Clock::now() + kEventLimit;
    while (!window_)
      if (!Next(limit)) return false;
    return true;
  }
  void Watch(Window window) {
    window_ = window;
    XDamageCreate(display_, window, XDamageReportRawRectangles);
    XSync(display_, False);
  }

  // The damage rectangles that come until the window has been quiet for kQuiet.
  std::vector<XRectangle> DamageUntilQuiet() {
    damage_.clear();
    const auto giveUp = Clock::now() + kEventLimit;
    for (auto quietUntil = Clock::now() + kQuiet; Clock::now() < giveUp;) {
      const std::size_t before = damage_.size();
      if (!Next(std::min(quietUntil, giveUp))) break;
      if (damage_.size() != before) quietUntil = Clock::now() + kQuiet;
    }
    return damage_;
  }

  // The cells of the window (at kScale, the picture at its top left) whose pixels differ.
  std::vector<unsigned long> Pixels(int width, int height) {
    std::vector<unsigned long> pixels;
    XImage* image = XGetImage(display_, window_, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return pixels;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return pixels;
  }

  void Type(KeySym key) {
    const KeyCode code = XKeysymToKeycode(display_, key);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XFlush(display_);
  }

 private:
  bool Next(Clock::time_point limit) {
    while (XPending(display_) == 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(limit - Clock::now());
      if (left.count() <= 0) return false;
      pollfd fd{ConnectionNumber(display_), POLLIN, 0};
      poll(&fd, 1, static_cast<int>(left.count()));
    }
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == CreateNotify && pid_ > 0) {
      XDamageCreate(display_, event.xcreatewindow.window, XDamageReportRawRectangles);
    } else if (event.type == MapNotify && pid_ > 0 && OwnedBy(event.xmap.window)) {
      window_ = event.xmap.window;
      XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
      XSync(display_, False);
    } else if (event.type == damageEvent_ + XDamageNotify) {
      const auto& damage = reinterpret_cast<XDamageNotifyEvent&>(event);
      if (damage.drawable == window_) damage_.push_back(damage.area);
    }
    return true;
  }

  bool OwnedBy(Window window) {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    bool owned = false;
    if (XGetWindowProperty(display_, window, XInternAtom(display_, "_NET_WM_PID", False), 0, 1,
                           False, XA_CARDINAL, &type, &format, &items, &after, &data) == Success &&
        data && items == 1)
      owned = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid_;
    if (data) XFree(data);
    return owned;
  }

  pid_t server_ = -1;
  std::string name_;
  Display* display_ = nullptr;
  int damageEvent_ = 0;
  pid_t pid_ = 0;
  Window window_ = 0;
  std::vector<XRectangle> damage_;
};

// The cells a rectangle of the window touches.
CellSet CellsOf(const std::vector<XRectangle>& rects) {
  CellSet cells;
  for (const XRectangle& rect : rects)
    for (int row = rect.y / kCellHeight; row <= (rect.y + rect.height - 1) / kCellHeight; ++row)
      for (int column = rect.x / kCellWidth; column <= (rect.x + rect.width - 1) / kCellWidth;
           ++column)
        cells.insert({column, row});
  return cells;
}

constexpr int kWidth = 720 * kScale, kHeight = 400 * kScale;

CellSet ChangedCells(const std::vector<unsigned long>& before,
                     const std::vector<unsigned long>& after) {
  CellSet cells;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (before[y * kWidth + x] != after[y * kWidth + x])
        cells.insert({x / kCellWidth, y / kCellHeight});
  return cells;
}

bool ReadyCellShows(const std::vector<unsigned long>& pixels) {
  for (int y = 0; y < kCellHeight; ++y)
    for (int x = 0; x < kCellWidth; ++x)
      if (pixels[(kReadyRow * kCellHeight + y) * kWidth + kReadyColumn * kCellWidth + x] != 0)
        return true;
  return false;
}

class WindowDamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!watch_.Start(why)) GTEST_SKIP() << "skipped: " << why;
  }
  DamageWatch watch_;
};

// The real program: one Space flips a pixel of the grid and changes the values shown; the
// server receives those cells and nothing else.
TEST_F(WindowDamageTest, OneSpaceDamagesOnlyTheCellsItChanged) {
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("runeloom-damage-" + std::to_string(getpid()));
  std::filesystem::create_directories(directory);
  setenv("DISPLAY", watch_.Name().c_str(), 1);
  const pid_t program =
      Spawn({RUNELOOM_BINARY, "--window", "--scale", std::to_string(kScale)}, directory.c_str());
  ASSERT_TRUE(watch_.FindWindow(program)) << "the window did not appear";
  std::vector<unsigned long> before;
  const auto giveUp = Clock::now() + kEventLimit;
  do {
    watch_.DamageUntilQuiet();
    before = watch_.Pixels(kWidth, kHeight);
  } while (!(before.size() == kWidth * kHeight && ReadyCellShows(before)) && Clock::now() < giveUp);
  ASSERT_TRUE(ReadyCellShows(before)) << "the editor's screen did not show";

  watch_.Type(XK_space);
  const CellSet damaged = CellsOf(watch_.DamageUntilQuiet());
  const CellSet changed = ChangedCells(before, watch_.Pixels(kWidth, kHeight));
  Stop(program);
  std::filesystem::remove_all(directory);

  EXPECT_FALSE(changed.empty()) << "Space changed nothing";
  EXPECT_EQ(damaged, changed) << damaged.size() << " cells damaged, " << changed.size()
                              << " changed";
}

void PutCell(int column, int row, std::uint8_t character, std::uint8_t attribute) {
  const auto offset = static_cast<std::uint16_t>((row * pc::kDisplayColumns + column) * 2);
  pc::WriteMemoryWord(pc::kColourTextSegment, offset,
                      static_cast<std::uint16_t>((attribute << 8) | character));
}

// The window in this process: while it waits, the blinking cells change phase and only they are
// sent again.
TEST_F(WindowDamageTest, ABlinkToggleDamagesOnlyTheBlinkingCells) {
  setenv("DISPLAY", watch_.Name().c_str(), 1);
  pc::ResetMachine();
  pc::BiosSetCursorType(0x20, 0x00);  // no cursor: only the cells blink
  const CellSet blinking{{3, 2}, {4, 2}, {70, 20}};
  for (const auto& [column, row] : blinking) PutCell(column, row, 'B', 0x8E);
  PutCell(5, 2, 'N', 0x0E);  // the same, not blinking
  PutCell(6, 2, ' ', 0x8E);  // blinking, but with no dots to hide
  window::VideoSubsystem video;
  ASSERT_TRUE(video.Started()) << video.Error();
  std::string error;
  const auto host = window::WindowHost::Open({.requestedScale = kScale}, error);
  ASSERT_TRUE(host) << error;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  ASSERT_EQ(SDL_GetWindowWMInfo(host->Window(), &info), SDL_TRUE);
  watch_.Watch(info.info.x11.window);
  host->Refresh();
  // Until the window is shown and has been drawn whole.
  std::thread waker([] {
    std::this_thread::sleep_for(300ms);
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
  });
  host->Idle(pc::IdleKind::kWait, 0ms);
  waker.join();
  watch_.DamageUntilQuiet();

  // Several phase changes (one every 229 ms) while the program waits.
  waker = std::thread([] {
    std::this_thread::sleep_for(1s);
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
  });
  const std::uint64_t framesBefore = host->FramesDrawn();
  host->Idle(pc::IdleKind::kWait, 0ms);
  waker.join();
  const CellSet damaged = CellsOf(watch_.DamageUntilQuiet());
  EXPECT_GE(host->FramesDrawn(), framesBefore + 2) << "the cells blinked";
  EXPECT_EQ(damaged, blinking);
}

}  // namespace
