/*
 * Checks the browser key path against the BIOS. A table of key events, each with its expected
 * outcome, runs as a parameterized test after a machine reset: a queued keystroke with its BIOS
 * code, a break request, or nothing. Separate tests follow the shift flags through presses,
 * releases and ReleaseAllKeys, and spot-check PcKeyOfCode.
 */
#include "web/web_keyboard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>

#include "pc/bios_data_area.h"
#include "pc/bios_keyboard.h"
#include "pc/machine.h"

namespace web {
namespace {

// No modifiers at all, so Num Lock is off too; the KeypadArrowWithoutNumLock case relies on that.
constexpr pc::KeyModifiers kPlain{};
constexpr pc::KeyModifiers kShift{.shift = true};
constexpr pc::KeyModifiers kCtrl{.ctrl = true};
constexpr pc::KeyModifiers kAlt{.alt = true};
constexpr pc::KeyModifiers kNumLock{.numLock = true};

// The three results a key-down may have; only kNothing goes with HandleKeyEvent returning false.
enum class Outcome { kKeystroke, kBreak, kNothing };

struct KeyCase {
  const char* name;
  const char* code;
  const char* key;  // UTF-8
  pc::KeyModifiers modifiers;
  Outcome outcome;
  // Compared only for kKeystroke cases; the others leave it 0.
  std::uint16_t biosCode;  // with kKeystroke
};

// Lets gtest print a failing case by its name rather than as raw bytes.
void PrintTo(const KeyCase& keyCase, std::ostream* out) { *out << keyCase.name; }

// clang-format off
constexpr KeyCase kKeyCases[] = {
    {"LetterOnUsLayout", "KeyA", "a", kPlain, Outcome::kKeystroke, 0x1E61},
    {"ShiftedLetter", "KeyA", "A", kShift, Outcome::kKeystroke, 0x1E41},
    {"LetterOfAnotherLayout", "KeyQ", "a", kPlain, Outcome::kKeystroke, 0x1E61},
    {"CharacterNoUsKeyTypes", "Digit2", "\xC3\xA9", kPlain, Outcome::kKeystroke, 0x0082},
    {"ShiftedPlusKey", "Equal", "+", kShift, Outcome::kKeystroke, 0x0D2B},
    {"Space", "Space", " ", kPlain, Outcome::kKeystroke, 0x3920},
    {"Escape", "Escape", "Escape", kPlain, Outcome::kKeystroke, 0x011B},
    {"F5", "F5", "F5", kPlain, Outcome::kKeystroke, 0x3F00},
    {"Enter", "Enter", "Enter", kPlain, Outcome::kKeystroke, 0x1C0D},
    {"ArrowUp", "ArrowUp", "ArrowUp", kPlain, Outcome::kKeystroke, 0x4800},
    {"KeypadDigitWithNumLock", "Numpad8", "8", kNumLock, Outcome::kKeystroke, 0x4838},
    {"KeypadArrowWithoutNumLock", "Numpad8", "ArrowUp", kPlain, Outcome::kKeystroke, 0x4800},
    {"KeypadPlus", "NumpadAdd", "+", kPlain, Outcome::kKeystroke, 0x4E2B},
    {"AltLetter", "KeyX", "x", kAlt, Outcome::kKeystroke, 0x2D00},
    {"CtrlC", "KeyC", "c", kCtrl, Outcome::kBreak, 0},
    {"CtrlPause", "Pause", "Pause", kCtrl, Outcome::kBreak, 0},
    {"DeadKey", "BracketLeft", "Dead", kPlain, Outcome::kNothing, 0},
    {"CharacterOutsideCodePage", "KeyA", "\xE2\x82\xAC", kPlain, Outcome::kNothing, 0},
    {"KeyThePcLacks", "IntlRo", "\\", kPlain, Outcome::kNothing, 0},
    {"ModifierAlone", "ShiftLeft", "Shift", kShift, Outcome::kNothing, 0},
    {"NoCode", "", "a", kPlain, Outcome::kNothing, 0},
};
// clang-format on

class WebKeyboardTest : public ::testing::TestWithParam<KeyCase> {
 protected:
  // Each case starts with an empty BIOS buffer and no break pending, so one case's keystroke
  // cannot show up in the next.
  void SetUp() override { pc::ResetMachine(); }
};

TEST_P(WebKeyboardTest, KeyDownGivesWhatThePcKeyboardGives) {
  const KeyCase& c = GetParam();
  const bool delivered =
      HandleKeyEvent({.down = true, .code = c.code, .key = c.key, .modifiers = c.modifiers});
  // A break counts as delivered just as a queued keystroke does.
  EXPECT_EQ(delivered, c.outcome != Outcome::kNothing);
  EXPECT_EQ(pc::TheMachine().breakPending, c.outcome == Outcome::kBreak);
  // Peek leaves the keystroke in the buffer and shows only the first one queued; the reset in
  // SetUp empties the buffer for the next case.
  const std::optional<std::uint16_t> queued = pc::BiosPeekKeystroke();
  if (c.outcome == Outcome::kKeystroke) {
    ASSERT_TRUE(queued.has_value());
    EXPECT_EQ(*queued, c.biosCode) << std::hex << *queued;
  } else {
    EXPECT_FALSE(queued.has_value());
  }
}

// Test names come from KeyCase::name, so each name in kKeyCases must be unique and usable as a
// gtest identifier.
INSTANTIATE_TEST_SUITE_P(Keys, WebKeyboardTest, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WebKeyboardShiftTest, ShiftFlagsFollowTheKeysHeldAndTheFocus) {
  pc::ResetMachine();
  // Only the low byte of the shift status holds the flags compared here.
  const auto flags = [] { return pc::BiosReadShiftStatus() & 0xFF; };
  HandleKeyEvent({.down = true, .code = "ShiftLeft", .key = "Shift", .modifiers = kShift});
  EXPECT_EQ(flags(), pc::bda::kLeftShift);
  // Ctrl goes down while Shift is still held, so the event's modifiers carry both and both flags
  // are expected.
  HandleKeyEvent({.down = true,
                  .code = "ControlLeft",
                  .key = "Control",
                  .modifiers = {.shift = true, .ctrl = true}});
  EXPECT_EQ(flags(), pc::bda::kLeftShift | pc::bda::kCtrl);
  // A key-up carries the modifiers left after the release, here only Ctrl, and the flags follow
  // them.
  HandleKeyEvent({.down = false, .code = "ShiftLeft", .key = "Shift", .modifiers = kCtrl});
  EXPECT_EQ(flags(), pc::bda::kCtrl);
  // Losing the focus clears every held-key flag at once.
  ReleaseAllKeys();
  EXPECT_EQ(flags(), 0);
  // Neither the modifier presses nor the release queued a keystroke.
  EXPECT_FALSE(pc::BiosPeekKeystroke().has_value());
}

// Spot checks only; MetaLeft stands for a key the PC keyboard lacks.
TEST(WebKeyboardTableTest, EveryPcKeyHasItsCode) {
  EXPECT_EQ(PcKeyOfCode("KeyA"), pc::PcKey::kA);
  EXPECT_EQ(PcKeyOfCode("NumpadEnter"), pc::PcKey::kKeypadEnter);
  EXPECT_EQ(PcKeyOfCode("F12"), pc::PcKey::kF12);
  EXPECT_EQ(PcKeyOfCode("MetaLeft"), std::nullopt);
}

}  // namespace
}  // namespace web
