/*
 * Tests how the console's key polls call on the attached host. The first empty poll after input is
 * a glance with a zero timeout, later empty polls are waits with a positive timeout, and a poll
 * with a key already queued never reaches the host. RecordingHost only notes these calls, while
 * HeadlessHost answers each wait with the next scripted key, action or Ctrl+Break. Each fixture
 * test starts from a reset machine with the console started.
 */
#include "support/headless_host.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pc/bios_data_area.h"
#include "pc/bios_keyboard.h"
#include "pc/dos_console.h"
#include "pc/machine.h"
#include "pc/program_end.h"

namespace pc {
namespace {

// Notes what the platform asks of it and types nothing.
class RecordingHost : public Host {
 public:
  // Queues nothing, so every poll stays empty and each one lands here.
  void Idle(IdleKind kind, std::chrono::milliseconds timeout) override {
    kinds.push_back(kind);
    timeouts.push_back(timeout);
  }
  std::vector<IdleKind> kinds;
  std::vector<std::chrono::milliseconds> timeouts;
};

class WaitingHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMachine();
    ConsoleStart();
  }
  // Leaves the machine holding no pointer to a host that lived on the test's stack.
  void TearDown() override { AttachHost(nullptr); }
};

// Reads keys the way a polling program does: test, and read when one is waiting. Stops when
// the host has nothing more to type.
std::vector<std::uint8_t> PollAndReadEverything() {
  std::vector<std::uint8_t> read;
  // The loop has no exit of its own: it ends only when HeadlessHost::Idle throws from inside
  // ConsoleKeyPressed.
  try {
    for (;;) {
      if (ConsoleKeyPressed()) read.push_back(ConsoleReadKey());
    }
  } catch (const HostInputExhausted&) {
  }
  return read;
}

TEST_F(WaitingHookTest, FirstEmptyPollGlancesLaterOnesWait) {
  RecordingHost host;
  ScopedHost attached(host);
  EXPECT_FALSE(ConsoleKeyPressed());
  EXPECT_FALSE(ConsoleKeyPressed());
  EXPECT_FALSE(ConsoleKeyPressed());
  ASSERT_EQ(host.kinds.size(), 3u);
  EXPECT_EQ(host.kinds[0], IdleKind::kGlance);
  EXPECT_EQ(host.timeouts[0].count(), 0);
  EXPECT_EQ(host.kinds[1], IdleKind::kWait);
  EXPECT_GT(host.timeouts[1].count(), 0);
  EXPECT_EQ(host.kinds[2], IdleKind::kWait);

  // A key waiting is answered without the host; the next empty poll glances again.
  QueueKeystroke(0x3920);
  EXPECT_TRUE(ConsoleKeyPressed());
  EXPECT_EQ(host.kinds.size(), 3u);
  EXPECT_EQ(ConsoleReadKey(), ' ');
  EXPECT_FALSE(ConsoleKeyPressed());
  ASSERT_EQ(host.kinds.size(), 4u);
  EXPECT_EQ(host.kinds[3], IdleKind::kGlance);
}

TEST_F(WaitingHookTest, EveryScriptedKeyArrivesOnceAndInOrder) {
  HeadlessHost host;
  // Four keys give five bytes because 0x4800 has a zero low byte and is read as 0 and then 0x48.
  host.Type(0x1E61).Type(0x4800).Type(0x3062).Type(0x011B);
  ScopedHost attached(host);
  EXPECT_EQ(PollAndReadEverything(), (std::vector<std::uint8_t>{'a', 0, 0x48, 'b', 0x1B}));
  EXPECT_EQ(host.Remaining(), 0u);
}

TEST_F(WaitingHookTest, GlanceTypesNothing) {
  HeadlessHost host;
  host.Type(0x1E61).Type(0x3062);
  ScopedHost attached(host);
  EXPECT_FALSE(ConsoleKeyPressed());  // glance
  EXPECT_EQ(host.Remaining(), 2u);
  EXPECT_TRUE(ConsoleKeyPressed());  // wait: the host types 'a'
  EXPECT_EQ(host.Remaining(), 1u);
  EXPECT_EQ(ConsoleReadKey(), 'a');
  EXPECT_FALSE(ConsoleKeyPressed());  // the first empty poll after input glances again
  EXPECT_EQ(host.Remaining(), 1u);
  EXPECT_EQ(PendingKeystrokes(), 0u);
}

TEST_F(WaitingHookTest, ExhaustedScriptStopsTheRunWithAClearMessage) {
  HeadlessHost host;
  ScopedHost attached(host);
  // This first poll only glances. The next one waits on an empty script and throws.
  EXPECT_FALSE(ConsoleKeyPressed());
  try {
    ConsoleKeyPressed();
    FAIL() << "the wait did not stop";
  } catch (const HostInputExhausted& error) {
    EXPECT_NE(std::string(error.what()).find("script is used up"), std::string::npos)
        << error.what();
  }
  // A blocking read stops the same way instead of hanging.
  EXPECT_THROW(ConsoleReadKey(), HostInputExhausted);
}

TEST_F(WaitingHookTest, ActionsRunInScriptOrderBetweenKeys) {
  HeadlessHost host;
  std::vector<std::string> log;
  // The action runs at the wait after 'a' has been read, so nothing is pending yet and the log
  // reads "check 0".
  host.Type(0x1E61)
      .Then([&log] { log.push_back("check " + std::to_string(PendingKeystrokes())); })
      .Type(0x3062);
  ScopedHost attached(host);
  EXPECT_EQ(PollAndReadEverything(), (std::vector<std::uint8_t>{'a', 'b'}));
  EXPECT_EQ(log, (std::vector<std::string>{"check 0"}));
}

TEST_F(WaitingHookTest, ScriptedBreakEndsTheProgram) {
  HeadlessHost host;
  // The wait after 'a' requests the break, which ends the program with exit code 255 before 'b' is
  // typed.
  host.Type(0x1E61).Break().Type(0x3062);
  ScopedHost attached(host);
  std::vector<std::uint8_t> read;
  try {
    for (;;)
      if (ConsoleKeyPressed()) read.push_back(ConsoleReadKey());
  } catch (const ProgramEnded& ended) {
    EXPECT_EQ(ended.exitCode, 255);
  }
  EXPECT_EQ(read, (std::vector<std::uint8_t>{'a'}));
  EXPECT_EQ(host.Remaining(), 1u);
}

TEST_F(WaitingHookTest, ScriptedShiftStateArrivesWithTheKey) {
  HeadlessHost host;
  // The left Shift flag shows only once this key is read, and the next key, typed without flags,
  // clears it again.
  host.Type(0x333C, bda::kLeftShift).Type(0x342E);
  ScopedHost attached(host);
  const auto shiftFlags = [] { return BiosReadShiftStatus() & 0xFF; };
  // The first empty poll glances, and the second one waits and gets the next key.
  while (!ConsoleKeyPressed()) {
  }
  EXPECT_EQ(shiftFlags(), 0);  // typed, not yet read
  EXPECT_EQ(ConsoleReadKey(), '<');
  EXPECT_EQ(shiftFlags(), bda::kLeftShift);
  while (!ConsoleKeyPressed()) {
  }
  EXPECT_EQ(ConsoleReadKey(), '.');
  EXPECT_EQ(shiftFlags(), 0);
}

TEST(ScopedHostTest, AttachesForItsLifetime) {
  // This test has no fixture, so it resets the machine itself and expects the destructor to put
  // back a null host.
  ResetMachine();
  HeadlessHost host;
  {
    ScopedHost attached(host);
    EXPECT_EQ(TheMachine().host, &host);
  }
  EXPECT_EQ(TheMachine().host, nullptr);
}

}  // namespace
}  // namespace pc
