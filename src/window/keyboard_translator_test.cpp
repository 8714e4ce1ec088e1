/*
 * Drives KeyboardTranslator with synthetic SDL events and reads back the BIOS buffer, the shift
 * flags and the break request. The fixture resets the machine, then builds key and text events
 * through Down, Up, Text and Press. Keys drains the buffer, so each case of a looped table starts
 * empty even though the cases share one translator. Every case ends with the key's release, so no
 * pending key carries over into the next.
 */
#include "window/keyboard_translator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "pc/bios_keyboard.h"
#include "pc/machine.h"

namespace window {
namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  // gtest builds a new fixture for each test, so translator_ starts with no pending key.
  void SetUp() override { pc::ResetMachine(); }

  // Returns Handle's flag, which the tests check to see when a keystroke gets delivered.
  bool Down(SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
    return translator_.Handle(KeyEvent(SDL_KEYDOWN, scancode, mod));
  }
  bool Up(SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
    return translator_.Handle(KeyEvent(SDL_KEYUP, scancode, mod));
  }
  bool Text(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // The zeroed event leaves the last byte NUL; longer text is cut short.
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    return translator_.Handle(event);
  }
  // A key pressed and released with the text the layout types for it ("" for none).
  void Press(SDL_Scancode scancode, Uint16 mod, const char* text) {
    Down(scancode, mod);
    // An empty text sends no text event at all, as for a dead key.
    if (*text) Text(text);
    Up(scancode, mod);
  }

  // Everything queued so far, in order.
  static std::vector<std::uint16_t> Keys() {
    std::vector<std::uint16_t> keys;
    while (pc::PendingKeystrokes() > 0) keys.push_back(pc::BiosReadKeystroke());
    return keys;
  }
  // The flags sit in the low byte of the status.
  static std::uint8_t ShiftFlags() { return pc::BiosReadShiftStatus() & 0xFF; }

  KeyboardTranslator translator_;

 private:
  // Sets only the fields the translator reads; the rest stay zero.
  static SDL_Event KeyEvent(Uint32 type, SDL_Scancode scancode, Uint16 mod) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    return event;
  }
};

using Codes = std::vector<std::uint16_t>;

// Keys that type text: the keystroke carries the layout's character, with the key's own code
// when the US keyboard types the same there.
TEST_F(KeyboardTest, TypedTextArrivesOnceWithTheBestScanCode) {
  struct Case {
    const char* name;
    SDL_Scancode scancode;
    Uint16 mod;
    const char* text;
    std::uint16_t code;
  };
  // The German z case differs from what the US Y key types, so its code comes from
  // pc::TypedCharacterCode. In the AltGr+q case, Right Alt counts as Alt, but "@" differs from q,
  // so it is also typed by character.
  const Case cases[] = {
      {"a", SDL_SCANCODE_A, KMOD_NONE, "a", 0x1E61},
      {"Shift+a", SDL_SCANCODE_A, KMOD_LSHIFT, "A", 0x1E41},
      {"Caps Lock a", SDL_SCANCODE_A, KMOD_CAPS, "A", 0x1E41},
      {"Shift+comma", SDL_SCANCODE_COMMA, KMOD_LSHIFT, "<", 0x333C},
      {"Shift+period", SDL_SCANCODE_PERIOD, KMOD_RSHIFT, ">", 0x343E},
      {"Shift+equals", SDL_SCANCODE_EQUALS, KMOD_LSHIFT, "+", 0x0D2B},
      {"space", SDL_SCANCODE_SPACE, KMOD_NONE, " ", 0x3920},
      {"keypad 7, Num Lock", SDL_SCANCODE_KP_7, KMOD_NUM, "7", 0x4737},
      {"keypad point, Num Lock", SDL_SCANCODE_KP_PERIOD, KMOD_NUM, ".", 0x532E},
      {"keypad minus", SDL_SCANCODE_KP_MINUS, KMOD_NONE, "-", 0x4A2D},
      {"German z on the US y key", SDL_SCANCODE_Y, KMOD_NONE, "z", 0x2C7A},
      {"German o-umlaut: no US key", SDL_SCANCODE_SEMICOLON, KMOD_NONE, "\xC3\xB6", 0x0094},
      {"AltGr+q types @", SDL_SCANCODE_Q, KMOD_RALT, "@", 0x0340},
      {"Alt+x with its text echo", SDL_SCANCODE_X, KMOD_LALT, "x", 0x2D00},
  };
  // Down queues nothing and Text queues the keystroke. Up returns false because the text already
  // consumed the pending key.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Down(c.scancode, c.mod)) << "nothing is queued before the text";
    EXPECT_TRUE(Text(c.text));
    EXPECT_FALSE(Up(c.scancode, c.mod));
    EXPECT_EQ(Keys(), Codes{c.code});
  }
}

// Keys that type no text on the US keyboard, and Ctrl combinations, are queued at once; text
// that a layout still sends for them is not typed a second time.
TEST_F(KeyboardTest, KeysWithoutTextAreQueuedAtThePress) {
  struct Case {
    const char* name;
    SDL_Scancode scancode;
    Uint16 mod;
    const char* echo;
    std::uint16_t code;
  };
  // None of these has a printable US character, or each is a Ctrl combination, so each is queued
  // at the press.
  const Case cases[] = {
      {"Esc", SDL_SCANCODE_ESCAPE, KMOD_NONE, "", 0x011B},
      {"Enter", SDL_SCANCODE_RETURN, KMOD_NONE, "", 0x1C0D},
      {"keypad Enter", SDL_SCANCODE_KP_ENTER, KMOD_NUM, "", 0x1C0D},
      {"Backspace", SDL_SCANCODE_BACKSPACE, KMOD_NONE, "", 0x0E08},
      {"Tab", SDL_SCANCODE_TAB, KMOD_NONE, "", 0x0F09},
      {"F2", SDL_SCANCODE_F2, KMOD_NONE, "", 0x3C00},
      {"Shift+F2", SDL_SCANCODE_F2, KMOD_LSHIFT, "", 0x5500},
      {"Alt+F4", SDL_SCANCODE_F4, KMOD_LALT, "", 0x6B00},
      {"grey Up", SDL_SCANCODE_UP, KMOD_NONE, "", 0x4800},
      {"grey Up, Num Lock", SDL_SCANCODE_UP, KMOD_NUM, "", 0x4800},
      {"grey Home, Num Lock", SDL_SCANCODE_HOME, KMOD_NUM, "", 0x4700},
      {"keypad 8 without Num Lock", SDL_SCANCODE_KP_8, KMOD_NONE, "", 0x4800},
      {"keypad 4 without Num Lock", SDL_SCANCODE_KP_4, KMOD_NONE, "", 0x4B00},
      {"Shift+keypad 4 with Num Lock", SDL_SCANCODE_KP_4, KMOD_NUM | KMOD_LSHIFT, "", 0x4B00},
      {"Ctrl+a", SDL_SCANCODE_A, KMOD_LCTRL, "", 0x1E01},
      {"Ctrl+Right", SDL_SCANCODE_RIGHT, KMOD_RCTRL, "", 0x7400},
      {"Ctrl+2 with a text echo", SDL_SCANCODE_2, KMOD_LCTRL, "2", 0x0300},
  };
  // An echo returns false because the key was marked as already queued.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Down(c.scancode, c.mod));
    if (*c.echo) {
      EXPECT_FALSE(Text(c.echo));
    }
    Up(c.scancode, c.mod);
    EXPECT_EQ(Keys(), Codes{c.code});
  }
}

TEST_F(KeyboardTest, CombinationsTheBiosIgnoresQueueNothing) {
  // Ctrl+1 is marked without a code, so its "1" echo is dropped; F13 has no table row.
  Press(SDL_SCANCODE_1, KMOD_LCTRL, "1");  // Ctrl+1 has no BIOS code
  Press(SDL_SCANCODE_F13, KMOD_NONE, "");  // no such key on a PC
  EXPECT_EQ(Keys(), Codes{});
}

// The dead key stays pending with no text, and its release queues nothing. é differs from e, so it
// is typed by character. £ arrives with no key pending. € has no code page 437 character. In "b½",
// b matches its key and ½ is typed alone.
TEST_F(KeyboardTest, TextWithoutItsOwnKeyAndDeadKeys) {
  Press(SDL_SCANCODE_APOSTROPHE, KMOD_NONE, "");  // a dead key types nothing yet
  Press(SDL_SCANCODE_E, KMOD_NONE, "\xC3\xA9");   // then é on the e key: code page 437 82h
  Text("\xC2\xA3");                               // £ from an input method, no key at all
  Text("\xE2\x82\xAC");                           // € has no glyph in code page 437
  Press(SDL_SCANCODE_B, KMOD_NONE, "b\xC2\xBD");  // one key, two characters: b and ½
  EXPECT_EQ(Keys(), (Codes{0x0082, 0x009C, 0x3062, 0x00AB}));
}

// Each case presses Alt, types the digits with Alt held and checks what the release of Alt queues.
TEST_F(KeyboardTest, AltAndKeypadDigitsTypeThatCharacterOnAltRelease) {
  struct Case {
    const char* name;
    std::vector<SDL_Scancode> digits;
    Uint16 lock;
    Codes codes;
  };
  const Case cases[] = {
      {"130 is e-acute",
       {SDL_SCANCODE_KP_1, SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_0},
       KMOD_NUM,
       {0x0082}},
      {"Num Lock off too", {SDL_SCANCODE_KP_6, SDL_SCANCODE_KP_5}, KMOD_NONE, {0x0041}},
      {"modulo 256", {SDL_SCANCODE_KP_3, SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_1}, KMOD_NUM, {0x0041}},
      {"0 types nothing", {SDL_SCANCODE_KP_0}, KMOD_NUM, {}},
      {"no digits, nothing", {}, KMOD_NONE, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The Alt key itself has no PcKey; IsAltKey keeps it from cancelling the entry.
    Down(SDL_SCANCODE_LALT, KMOD_LALT | c.lock);
    for (const SDL_Scancode digit : c.digits) {
      EXPECT_FALSE(Down(digit, KMOD_LALT | c.lock));
      if (c.lock) {
        // The digit key was marked, so this text counts as its echo.
        EXPECT_FALSE(Text("7"));  // the layout's digit, not typed
      }
      EXPECT_FALSE(Up(digit, KMOD_LALT | c.lock));
    }
    // The release carries only the lock state, with no Alt left held, so the entry finishes here.
    EXPECT_EQ(Up(SDL_SCANCODE_LALT, c.lock), !c.codes.empty());
    EXPECT_EQ(Keys(), c.codes);
  }
}

// F1 cancels the 6 and queues Alt+F1 at its press. Then 5 starts a new entry, which the release of
// Alt turns into character 5.
TEST_F(KeyboardTest, AnotherKeyCancelsAltKeypadEntry) {
  Down(SDL_SCANCODE_LALT, KMOD_LALT);
  Press(SDL_SCANCODE_KP_6, KMOD_LALT, "");
  Press(SDL_SCANCODE_F1, KMOD_LALT, "");  // Alt+F1
  Press(SDL_SCANCODE_KP_5, KMOD_LALT, "");
  Up(SDL_SCANCODE_LALT, KMOD_NONE);
  EXPECT_EQ(Keys(), (Codes{0x6800, 0x0005}));
}

// No text event comes, so the release of X settles the pending Alt combination and queues it.
TEST_F(KeyboardTest, AltCombinationWithoutTextIsQueuedAtTheRelease) {
  Down(SDL_SCANCODE_LALT, KMOD_LALT);
  EXPECT_FALSE(Down(SDL_SCANCODE_X, KMOD_LALT));
  EXPECT_TRUE(Up(SDL_SCANCODE_X, KMOD_LALT));
  EXPECT_EQ(Keys(), Codes{0x2D00});
}

// Each expected byte is rebuilt from the event's modifier state alone.
TEST_F(KeyboardTest, ShiftFlagsFollowTheKeysAsTheyAreHeld) {
  Down(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);
  EXPECT_EQ(ShiftFlags(), 0x02);
  Down(SDL_SCANCODE_RSHIFT, KMOD_LSHIFT | KMOD_RSHIFT);
  EXPECT_EQ(ShiftFlags(), 0x03);
  Down(SDL_SCANCODE_RCTRL, KMOD_SHIFT | KMOD_RCTRL);
  Down(SDL_SCANCODE_LALT, KMOD_SHIFT | KMOD_RCTRL | KMOD_LALT);
  EXPECT_EQ(ShiftFlags(), 0x0F);
  // The release carries Num and Caps Lock, so their bits appear without any lock key event.
  Up(SDL_SCANCODE_LSHIFT, KMOD_RSHIFT | KMOD_RCTRL | KMOD_LALT | KMOD_NUM | KMOD_CAPS);
  EXPECT_EQ(ShiftFlags(), 0x01 | 0x04 | 0x08 | 0x20 | 0x40);
  translator_.ReleaseAll();  // the window lost the keyboard
  EXPECT_EQ(ShiftFlags(), 0x20 | 0x40) << "the lock states stay";
}

// breakPending is cleared by hand between the two keys, since the machine is reset only once per
// test.
TEST_F(KeyboardTest, CtrlCAndCtrlBreakRequestABreak) {
  for (const SDL_Scancode key : {SDL_SCANCODE_C, SDL_SCANCODE_PAUSE}) {
    pc::TheMachine().breakPending = false;
    EXPECT_TRUE(Down(key, KMOD_LCTRL));
    // The "c" counts as an echo of the key just handled, so it is not typed.
    EXPECT_FALSE(Text("c"));
    Up(key, KMOD_LCTRL);
    EXPECT_TRUE(pc::TheMachine().breakPending) << key;
    EXPECT_EQ(Keys(), Codes{});
  }
  pc::TheMachine().breakPending = false;
  // Without Ctrl, Pause finds no table row and does nothing.
  Press(SDL_SCANCODE_PAUSE, KMOD_NONE, "");
  EXPECT_FALSE(pc::TheMachine().breakPending) << "Pause alone is no break";
}

// Both backslash positions must give scan code 2Bh; the ISO non-US backslash key has no row, so it
// can only arrive as text.
TEST_F(KeyboardTest, EveryKeyPositionOfTheUsKeyboardIsKnown) {
  struct Case {
    SDL_Scancode scancode;
    std::uint8_t scanCode;
  };
  const Case cases[] = {{SDL_SCANCODE_ESCAPE, 0x01},      {SDL_SCANCODE_GRAVE, 0x29},
                        {SDL_SCANCODE_BACKSLASH, 0x2B},   {SDL_SCANCODE_NONUSHASH, 0x2B},
                        {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_F10, 0x44},
                        {SDL_SCANCODE_F11, 0x85},         {SDL_SCANCODE_KP_DIVIDE, 0x35},
                        {SDL_SCANCODE_DELETE, 0x53},      {SDL_SCANCODE_KP_0, 0x52}};
  for (const Case& c : cases) {
    const auto key = PcKeyOf(c.scancode);
    ASSERT_TRUE(key) << c.scancode;
    EXPECT_EQ(pc::ScanCodeOf(*key), c.scanCode) << c.scancode;
  }
  EXPECT_FALSE(PcKeyOf(SDL_SCANCODE_LSHIFT));
  EXPECT_FALSE(PcKeyOf(SDL_SCANCODE_NONUSBACKSLASH)) << "not on the US keyboard: text only";
}

}  // namespace
}  // namespace window
