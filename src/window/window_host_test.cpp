// The window on SDL's offscreen video driver: no display needed, the window's framebuffer is
// memory that the tests read back.
#include "window/window_host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "console/console.h"
#include "editor/screen_layout.h"
#include "pc/bios_keyboard.h"
#include "pc/bios_video.h"
#include "pc/key_codes.h"
#include "pc/machine.h"
#include "pc/program_end.h"
#include "window/window_front_end.h"

namespace window {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

void UseOffscreenVideo() {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
  // The software renderer draws into the window's framebuffer; without this SDL would make that
  // framebuffer an OpenGL texture through EGL, loading (and leaking inside) the GL driver.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

void PushKey(Uint32 type, SDL_Scancode scancode, Uint16 mod) {
  SDL_Event event{};
  event.type = type;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = scancode;
  event.key.keysym.mod = mod;
  SDL_PushEvent(&event);
}

void PushText(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
  SDL_PushEvent(&event);
}

// Pushes an event no one handles after a while, from another thread, as SDL allows.
std::thread PushUserEventAfter(std::chrono::milliseconds delay) {
  return std::thread([delay] {
    std::this_thread::sleep_for(delay);
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);
  });
}

void PushQuit() {
  SDL_Event event{};
  event.type = SDL_QUIT;
  SDL_PushEvent(&event);
}

class WindowHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseOffscreenVideo();
    pc::ResetMachine();
    video_.emplace();
    if (!video_->Started()) GTEST_SKIP() << "no offscreen video: " << video_->Error();
    std::string error;
    host_ = WindowHost::Open({.requestedScale = 2}, error);
    ASSERT_TRUE(host_) << error;
  }

  void TearDown() override {
    host_.reset();
    video_.reset();
  }

  static void PutCell(int column, int row, std::uint8_t character, std::uint8_t attribute) {
    const auto offset = static_cast<std::uint16_t>((row * pc::kDisplayColumns + column) * 2);
    pc::WriteMemoryWord(pc::kColourTextSegment, offset,
                        static_cast<std::uint16_t>((attribute << 8) | character));
  }

  static void HideCursor() { pc::BiosSetCursorType(0x20, 0x00); }

  std::optional<VideoSubsystem> video_;
  std::unique_ptr<WindowHost> host_;
};

// The offscreen driver's display is smaller than 1440 x 800: the scale asked for is brought
// down to the largest that fits, with a note.
TEST_F(WindowHostTest, OpensWithTheProgramsTitleAtTheLargestRequestedScaleThatFits) {
  EXPECT_STREQ(SDL_GetWindowTitle(host_->Window()), "Brelvo v1.1: Runeloom");
  SDL_Rect usable{};
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0) << SDL_GetError();
  const ScaleChoice expected = ChooseScale(2, {usable.w, usable.h});
  int width = 0, height = 0;
  SDL_GetWindowSize(host_->Window(), &width, &height);
  EXPECT_EQ(host_->Scale(), expected.scale);
  EXPECT_EQ(width, render::kScreenWidth * expected.scale);
  EXPECT_EQ(height, render::kScreenHeight * expected.scale);
  EXPECT_EQ(host_->ScaleNote().has_value(), expected.reduced);
  int minimumWidth = 0, minimumHeight = 0;
  SDL_GetWindowMinimumSize(host_->Window(), &minimumWidth, &minimumHeight);
  EXPECT_EQ(minimumWidth, render::kScreenWidth);
  EXPECT_EQ(minimumHeight, render::kScreenHeight);
}

// What the window shows, read back from its framebuffer, at its current size.
std::vector<Uint32> ReadWindow(SDL_Window* window, int width, int height) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  std::vector<Uint32> shown(static_cast<std::size_t>(width) * height);
  if (!surface || surface->w != width || surface->h != height) {
    ADD_FAILURE() << "no framebuffer of " << width << " x " << height << ": " << SDL_GetError();
    return shown;
  }
  EXPECT_EQ(SDL_ConvertPixels(width, height, surface->format->format, surface->pixels,
                              surface->pitch, SDL_PIXELFORMAT_ARGB8888, shown.data(), width * 4),
            0)
      << SDL_GetError();
  return shown;
}

void ResizeWindow(WindowHost& host, int width, int height) {
  SDL_SetWindowSize(host.Window(), width, height);
  host.Idle(pc::IdleKind::kGlance, 0ms);  // the resize event: the picture is put in again
}

TEST_F(WindowHostTest, PresentsTheScreenScaledByWholePixelsWithoutSmoothingCentred) {
  const char text[] = "Brelvo \xDB\xC4\xB3 ";
  for (int i = 0; text[i] != '\0'; ++i)
    PutCell(i, 0, static_cast<std::uint8_t>(text[i]), static_cast<std::uint8_t>(0x1E + i));
  // 2 whole pixels per dot, 20 black pixels left and right and 10 above and below.
  constexpr int kWidth = render::kScreenWidth * 2 + 40, kHeight = render::kScreenHeight * 2 + 20;
  ResizeWindow(*host_, kWidth, kHeight);
  const std::vector<Uint32> shown = ReadWindow(host_->Window(), kWidth, kHeight);
  const auto frame = host_->Frame();
  int mismatches = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const int dotX = (x - 20) / 2, dotY = (y - 10) / 2;
      const bool inside =
          x >= 20 && y >= 10 && dotX < render::kScreenWidth && dotY < render::kScreenHeight;
      const Uint32 expected = inside ? frame[dotY * render::kScreenWidth + dotX] : 0xFF000000;
      mismatches += (shown[y * kWidth + x] | 0xFF000000) != expected;
    }
  EXPECT_EQ(mismatches, 0);
}

// Where the window manager lets the window be smaller than the screen, the whole screen is
// still shown, scaled down smoothly: a white cell in the far corner stays, as grey at least.
TEST_F(WindowHostTest, AWindowSmallerThanTheScreenShowsAllOfItScaledDown) {
  PutCell(pc::kDisplayColumns - 1, pc::kDisplayRows - 1, 0xDB, 0x0F);
  SDL_SetWindowMinimumSize(host_->Window(), 1, 1);
  constexpr int kWidth = render::kScreenWidth / 2, kHeight = render::kScreenHeight / 2;
  ResizeWindow(*host_, kWidth, kHeight);
  const std::vector<Uint32> shown = ReadWindow(host_->Window(), kWidth, kHeight);
  const Uint32 corner = shown[(kHeight - 2) * kWidth + kWidth - 3] & 0xFF;
  EXPECT_GT(corner, 0x80u) << "the bottom-right cell is shown";
  EXPECT_EQ(shown[0] & 0xFFFFFF, 0u) << "the top-left cell is black";
}

TEST_F(WindowHostTest, DrawsOnlyWhenSomethingChanged) {
  HideCursor();
  host_->Refresh();
  const std::uint64_t first = host_->FramesDrawn();
  host_->Refresh();
  std::thread waker = PushUserEventAfter(300ms);
  host_->Idle(pc::IdleKind::kWait, 50ms);  // nothing blinks: no reason to draw
  waker.join();
  EXPECT_EQ(host_->FramesDrawn(), first);

  PutCell(5, 5, 'x', 0x07);
  host_->Refresh();
  EXPECT_EQ(host_->FramesDrawn(), first + 1) << "a cell";
  pc::Glyph glyph{0x18, 0x3C};
  TransferGlyph(0, glyph, 0);
  host_->Refresh();
  EXPECT_EQ(host_->FramesDrawn(), first + 2) << "the font";
  pc::BiosSetCursorType(0x0D, 0x0E);
  host_->Refresh();
  EXPECT_EQ(host_->FramesDrawn(), first + 3) << "the cursor";
}

TEST_F(WindowHostTest, AVisibleCursorBlinks) {
  pc::BiosSetCursorType(0x00, 0x0F);
  host_->Refresh();
  const std::uint64_t first = host_->FramesDrawn();
  // The wait goes on until an event, redrawing the cursor at each blink phase meanwhile.
  std::thread waker = PushUserEventAfter(1s);
  host_->Idle(pc::IdleKind::kWait, 50ms);
  waker.join();
  EXPECT_GT(host_->FramesDrawn(), first);
}

// An idle window sleeps past the program's polling bound until something wakes it; any event
// ends the sleep, so that the program looks again.
TEST_F(WindowHostTest, AnIdleWaitSleepsPastThePollingBoundUntilAnEvent) {
  HideCursor();
  host_->Refresh();
  const auto start = Clock::now();
  std::thread waker = PushUserEventAfter(400ms);
  host_->Idle(pc::IdleKind::kWait, 50ms);
  waker.join();
  EXPECT_GE(Clock::now() - start, 400ms);
  EXPECT_EQ(pc::PendingKeystrokes(), 0u);

  // Nothing blinks: no timeout of its own ends the wait, however long.
  const auto again = Clock::now();
  waker = PushUserEventAfter(2500ms);
  host_->Idle(pc::IdleKind::kWait, 50ms);
  waker.join();
  EXPECT_GE(Clock::now() - again, 2500ms) << "woke before the event";
}

TEST_F(WindowHostTest, AltEnterTogglesFullScreenAndTypesNothing) {
  ASSERT_FALSE(host_->Fullscreen());
  for (const bool expected : {true, false}) {
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_LALT);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT);
    PushKey(SDL_KEYUP, SDL_SCANCODE_RETURN, KMOD_LALT);
    PushKey(SDL_KEYUP, SDL_SCANCODE_LALT, KMOD_NONE);
    host_->Idle(pc::IdleKind::kGlance, 0ms);
    EXPECT_EQ(host_->Fullscreen(), expected);
    EXPECT_EQ(pc::PendingKeystrokes(), 0u);
  }
}

// The program reads its key with the shift flags of the moment it was typed: later events
// wait for the next poll.
TEST_F(WindowHostTest, AKeystrokeEndsTheWaitAndLaterEventsWaitForTheNextPoll) {
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_COMMA, KMOD_LSHIFT);
  PushText("<");
  PushKey(SDL_KEYUP, SDL_SCANCODE_COMMA, KMOD_LSHIFT);
  PushKey(SDL_KEYUP, SDL_SCANCODE_LSHIFT, KMOD_NONE);
  const auto start = Clock::now();
  host_->Idle(pc::IdleKind::kWait, 10s);
  EXPECT_LT(Clock::now() - start, 5s);
  ASSERT_EQ(pc::PendingKeystrokes(), 1u);
  EXPECT_EQ(pc::BiosReadShiftStatus() & 0x0F, 0x02) << "left Shift still held";
  EXPECT_EQ(pc::BiosReadKeystroke(), 0x333C);
  host_->Idle(pc::IdleKind::kGlance, 0ms);
  EXPECT_EQ(pc::BiosReadShiftStatus() & 0x0F, 0x00) << "released afterwards";
  EXPECT_EQ(pc::PendingKeystrokes(), 0u);
}

TEST_F(WindowHostTest, ClosingTheWindowEndsTheProgramWithExitCodeZero) {
  PushQuit();
  try {
    host_->Idle(pc::IdleKind::kWait, 10s);
    ADD_FAILURE() << "the program went on";
  } catch (const pc::ProgramEnded& ended) {
    EXPECT_EQ(ended.exitCode, 0);
  }
}

// The mouse on a screen that shows the grid cursor mark on pixel (1, 1) of an unlit grid: the
// keys it types, as the terminal's mouse types them (mouse::Translator).
class WindowMouseTest : public WindowHostTest {
 protected:
  void SetUp() override {
    WindowHostTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    HideCursor();
    for (const int column : {1, 2}) PutCell(column, 2, layout::kGridCursorMark, 0x07);
    host_->Refresh();
  }

  // The middle of a text cell (0-based) in window coordinates.
  SDL_Point PointOf(int column, int row) const {
    int width = 0, height = 0;
    SDL_GetWindowSize(host_->Window(), &width, &height);
    return {(column * 9 + 4) * width / render::kScreenWidth,
            (row * 16 + 8) * height / render::kScreenHeight};
  }
  // The left cell of a grid pixel (1-based as the editor counts).
  SDL_Point PointOfPixel(int column, int row) const { return PointOf(2 * column - 1, row + 1); }

  static void PushButton(Uint32 type, Uint8 button, SDL_Point at) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = at.x;
    event.button.y = at.y;
    SDL_PushEvent(&event);
  }
  static void PushDrag(SDL_Point at) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.state = SDL_BUTTON_LMASK;
    event.motion.x = at.x;
    event.motion.y = at.y;
    SDL_PushEvent(&event);
  }
  static void PushWheel(int steps, SDL_Point at) {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.y = steps;
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    event.wheel.mouseX = at.x;
    event.wheel.mouseY = at.y;
    SDL_PushEvent(&event);
  }

  // Waits for the keys the events type, ending the wait a little later should they type none.
  void WaitForKeys() {
    std::thread waker = PushUserEventAfter(100ms);
    host_->Idle(pc::IdleKind::kWait, 0ms);
    waker.join();
    host_->Idle(pc::IdleKind::kGlance, 0ms);  // the waker's event
  }

  static std::vector<std::uint16_t> TakeKeys() {
    std::vector<std::uint16_t> keys;
    while (pc::PendingKeystrokes() > 0) keys.push_back(pc::BiosReadKeystroke());
    return keys;
  }
};

constexpr std::uint16_t kRightKey = pc::PlainKeyCode(pc::PcKey::kRight);
constexpr std::uint16_t kDownKey = pc::PlainKeyCode(pc::PcKey::kDown);
constexpr std::uint16_t kSpaceKey = pc::PlainKeyCode(pc::PcKey::kSpace);

// A click on pixel (3, 2) moves the grid cursor there and flips it; a drag with the button held
// goes on from there, the keys before not yet taken, through pixel 4 to 5.
TEST_F(WindowMouseTest, AClickMovesTheGridCursorAndFlipsADragPaintsOn) {
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, PointOfPixel(3, 2));
  PushDrag(PointOfPixel(5, 2));
  PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, PointOfPixel(5, 2));
  host_->Idle(pc::IdleKind::kWait, 10s);
  EXPECT_EQ(pc::PendingKeystrokes(), 4u) << "the drag waits for the next poll";
  host_->Idle(pc::IdleKind::kWait, 10s);
  WaitForKeys();  // the release types nothing
  EXPECT_EQ(TakeKeys(), (std::vector<std::uint16_t>{kRightKey, kRightKey, kDownKey, kSpaceKey,
                                                    kRightKey, kSpaceKey, kRightKey, kSpaceKey}));
}

TEST_F(WindowMouseTest, TheWheelStepsTheActiveCodeByOne) {
  for (const int steps : {1, -1}) {
    PushWheel(steps, PointOf(40, 12));
    host_->Idle(pc::IdleKind::kWait, 10s);
  }
  EXPECT_EQ(TakeKeys(), (std::vector<std::uint16_t>{pc::PlainKeyCode(pc::PcKey::kEquals),
                                                    pc::PlainKeyCode(pc::PcKey::kMinus)}));
}

// Other buttons, a press outside the picture and motion without the button type nothing.
TEST_F(WindowMouseTest, OtherButtonsAndPointsOutsideThePictureTypeNothing) {
  ResizeWindow(*host_, 2000, 1000);  // black around the picture
  const Rect picture = PictureRect({2000, 1000});
  ASSERT_GT(picture.x, 0);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, {picture.x + 60, picture.y + 100});
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, {picture.x - 1, picture.y + 100});
  PushWheel(1, {picture.x - 1, picture.y + 100});
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = picture.x + 60;
  motion.motion.y = picture.y + 100;
  SDL_PushEvent(&motion);
  WaitForKeys();
  EXPECT_EQ(pc::PendingKeystrokes(), 0u);
  // The picture's left edge is the grid's frame; a click one cell further in is pixel (1, 1).
  const int cell = picture.width / pc::kDisplayColumns;
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT,
             {picture.x + cell + cell / 2, picture.y + 2 * picture.height / 25 + 1});
  host_->Idle(pc::IdleKind::kWait, 10s);
  EXPECT_EQ(TakeKeys(), (std::vector<std::uint16_t>{kSpaceKey}));
}

// At a glance the program is amid its output: the click waits until it waits for a key.
TEST_F(WindowMouseTest, AClickMetAtAGlanceWaitsForTheProgramToWait) {
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, PointOfPixel(2, 1));
  PushWheel(1, PointOf(40, 12));
  host_->Idle(pc::IdleKind::kGlance, 0ms);
  EXPECT_EQ(pc::PendingKeystrokes(), 0u);
  host_->Idle(pc::IdleKind::kWait, 10s);
  EXPECT_EQ(TakeKeys(), (std::vector<std::uint16_t>{kRightKey, kSpaceKey}));
  host_->Idle(pc::IdleKind::kWait, 10s);
  EXPECT_EQ(TakeKeys(), (std::vector<std::uint16_t>{pc::PlainKeyCode(pc::PcKey::kEquals)}));
}

// The text cursor shows while a line is typed (the comment prompt): the mouse does nothing.
TEST_F(WindowMouseTest, NothingWhileTheTextCursorShows) {
  pc::BiosSetCursorType(0x06, 0x07);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, PointOfPixel(3, 2));
  PushWheel(1, PointOf(40, 12));
  WaitForKeys();
  EXPECT_EQ(pc::PendingKeystrokes(), 0u);
}

// The whole program in an offscreen window, ended from outside as a user would.
class RunInWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseOffscreenVideo();
    pc::ResetMachine();
    char pattern[] = "/tmp/runeloom-window-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }

  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }

  // Runs the program while another thread keeps sending the event (SDL_PushEvent may be called
  // from any thread); the program's own flushes may swallow the first ones.
  int RunSending(void (*send)()) {
    std::atomic<bool> done = false;
    std::thread sender([&] {
      while (!done) {
        send();
        std::this_thread::sleep_for(50ms);
      }
    });
    std::string error;
    const int code = RunInWindow({}, error);
    done = true;
    sender.join();
    EXPECT_EQ(error, "");
    return code;
  }

  std::filesystem::path dir_, previous_;
};

TEST_F(RunInWindowTest, EscEndsTheProgramAndTheWindowLetsGoOfTheMachine) {
  const int code = RunSending([] {
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, KMOD_NONE);
    PushKey(SDL_KEYUP, SDL_SCANCODE_ESCAPE, KMOD_NONE);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(pc::TheMachine().host, nullptr);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "video shut down again";
}

TEST_F(RunInWindowTest, ClosingTheWindowEndsTheProgramWithExitCodeZero) {
  EXPECT_EQ(RunSending(PushQuit), 0);
  EXPECT_EQ(pc::TheMachine().host, nullptr);
}

// Sets or removes environment variables for its lifetime.
class ScopedEnvironment {
 public:
  ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [name, value] : values) {
      const char* before = std::getenv(name);
      saved_.push_back({name, before ? std::optional<std::string>(before) : std::nullopt});
      if (value) {
        setenv(name, value, 1);
      } else {
        unsetenv(name);
      }
    }
  }
  ~ScopedEnvironment() {
    for (const Saved& variable : saved_) {
      if (variable.value) {
        setenv(variable.name, variable.value->c_str(), 1);
      } else {
        unsetenv(variable.name);
      }
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  struct Saved {
    const char* name;
    std::optional<std::string> value;
  };
  std::vector<Saved> saved_;
};

// A display that cannot be reached must not end in SDL's invisible offscreen driver, which SDL
// falls back to on its own; only asking for that driver by name gets it.
TEST(VideoSubsystemTest, RefusesADriverThatShowsNothingUnlessAskedFor) {
  SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  const ScopedEnvironment unreachable{
      {"DISPLAY", ":65000"}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", nullptr}};
  {
    VideoSubsystem video;
    EXPECT_FALSE(video.Started());
    EXPECT_NE(video.Error().find("cannot connect to X server \":65000\""), std::string::npos)
        << video.Error();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
  }
  UseOffscreenVideo();
  VideoSubsystem asked;
  EXPECT_TRUE(asked.Started()) << asked.Error();
}

}  // namespace
}  // namespace window
