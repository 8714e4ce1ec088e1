/*
 * Tests that turn terminal input into BIOS keystrokes and check the result as "code/flags" text,
 * so a failure prints the expected and actual values side by side. Characters go through
 * InputOfCharacter, and key names go through KeyPressOfKeyName and then InputOfKeyPress. The xterm
 * and keypad sequence tables are looked up and converted the same way, and each table entry is
 * also fed to SequenceTail. This ties the table to the parser, so an unknown sequence of the same
 * shape is dropped at the same byte. Separate tests check that late kitty graphics and colour
 * answers are dropped whole, and that such dropping always stops.
 */
#include "term/key_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace terminal {
namespace {

// The BIOS shift-flag bits the expected keystrokes carry. They are ORed for combinations, as in
// kAltFlag | kShiftFlag.
constexpr std::uint8_t kNoFlags = 0x00, kShiftFlag = 0x02, kCtrlFlag = 0x04, kAltFlag = 0x08;

// An unknown name gives a default KeyInput, whose kind is kIgnored. So "ignored" covers both names
// ncurses knows but a PC keyboard lacks and names nobody knows.
KeyInput InputOfName(std::string_view name, bool alt = false) {
  const auto press = KeyPressOfKeyName(name);
  return press ? InputOfKeyPress(*press, alt) : KeyInput{};
}

// A break or an ignored input prints only its kind, and its keystroke field is never looked at. A
// keystroke prints its code as four hex digits and its flags as two, so code 1E41h with Shift
// becomes "1E41/02".
std::string Describe(const KeyInput& input) {
  if (input.kind == InputKind::kBreak) return "break";
  if (input.kind == InputKind::kIgnored) return "ignored";
  char text[32];
  std::snprintf(text, sizeof text, "%04X/%02X", input.keystroke.code, input.keystroke.shiftFlags);
  return text;
}

// Builds the expected text through Describe, so the expected and actual sides always share one
// format.
std::string Keystroke(std::uint16_t code, std::uint8_t flags) {
  return Describe({InputKind::kKeystroke, {code, flags}});
}

struct CharacterCase {
  char32_t character;
  bool alt;
  std::string expected;
};

// The high byte is the US key's scan code and the low byte the character: 'A' is 1Eh (the A key)
// with 41h and Shift. Control characters become Ctrl with the letter's key, so 01h is 1E01h. Both
// 08h and 7Fh are Backspace 0E08h. With Alt the character byte is 0 and Shift stays only in the
// flags, so Alt+X is 2D00h with Alt and Shift. 03h is a break with or without Alt.
TEST(KeyInput, CharactersBecomeUsKeyboardKeystrokes) {
  const std::vector<CharacterCase> cases = {
      {U'a', false, Keystroke(0x1E61, kNoFlags)},
      {U'A', false, Keystroke(0x1E41, kShiftFlag)},
      {U',', false, Keystroke(0x332C, kNoFlags)},
      {U'<', false, Keystroke(0x333C, kShiftFlag)},
      {U'.', false, Keystroke(0x342E, kNoFlags)},
      {U'>', false, Keystroke(0x343E, kShiftFlag)},
      {U'=', false, Keystroke(0x0D3D, kNoFlags)},
      {U'+', false, Keystroke(0x0D2B, kShiftFlag)},
      {U'-', false, Keystroke(0x0C2D, kNoFlags)},
      {U'_', false, Keystroke(0x0C5F, kShiftFlag)},
      {U'1', false, Keystroke(0x0231, kNoFlags)},
      {U'@', false, Keystroke(0x0340, kShiftFlag)},
      {U'~', false, Keystroke(0x297E, kShiftFlag)},
      {U'"', false, Keystroke(0x2822, kShiftFlag)},
      {U' ', false, Keystroke(0x3920, kNoFlags)},
      {U'\r', false, Keystroke(0x1C0D, kNoFlags)},
      {U'\t', false, Keystroke(0x0F09, kNoFlags)},
      {0x1B, false, Keystroke(0x011B, kNoFlags)},
      {0x7F, false, Keystroke(0x0E08, kNoFlags)},
      {0x08, false, Keystroke(0x0E08, kNoFlags)},
      {0x01, false, Keystroke(0x1E01, kCtrlFlag)},
      {0x1A, false, Keystroke(0x2C1A, kCtrlFlag)},
      {0x0A, false, Keystroke(0x240A, kCtrlFlag)},
      {0x00, false, Keystroke(0x0300, kCtrlFlag)},
      {0x1C, false, Keystroke(0x2B1C, kCtrlFlag)},
      {0x1F, false, Keystroke(0x0C1F, kCtrlFlag)},
      {0x03, false, "break"},
      {0x03, true, "break"},
      {U'x', true, Keystroke(0x2D00, kAltFlag)},
      {U'X', true, Keystroke(0x2D00, kAltFlag | kShiftFlag)},
      {0x1B, true, Keystroke(0x0100, kAltFlag)},
      // Beyond ASCII: the code page 437 character with scan code 0.
      {U'\u00E9', false, Keystroke(0x0082, kNoFlags)},  // é
      {U'\u00F1', false, Keystroke(0x00A4, kNoFlags)},  // ñ
      {U'\u00A3', false, Keystroke(0x009C, kNoFlags)},  // £
      {U'\u00BD', false, Keystroke(0x00AB, kNoFlags)},  // ½
      {U'\u2500', false, Keystroke(0x00C4, kNoFlags)},  // ─
      {U'\u25A0', true, Keystroke(0x00FE, kNoFlags)},   // ■, Alt makes no other character
      {U'\u20AC', false, "ignored"},                    // € is not in code page 437
      {0x85, false, "ignored"},                         // a C1 control
      {U'\U0001F600', false, "ignored"},
  };
  for (const CharacterCase& c : cases)
    EXPECT_EQ(Describe(InputOfCharacter(c.character, c.alt)), c.expected)
        << "character " << static_cast<unsigned>(c.character) << (c.alt ? " with Alt" : "");
}

// Checks each character from 20h through 7Eh. It must be a keystroke, keep its own character in
// the low byte, and come with a non-zero scan code, so that none of them falls back to a keyless
// character.
TEST(KeyInput, EveryPrintableAsciiCharacterKeepsItsCharacter) {
  for (char32_t c = 0x20; c < 0x7F; ++c) {
    const KeyInput input = InputOfCharacter(c);
    ASSERT_EQ(input.kind, InputKind::kKeystroke) << static_cast<unsigned>(c);
    EXPECT_EQ(input.keystroke.code & 0xFF, c);
    EXPECT_NE(input.keystroke.code >> 8, 0) << "no scan code for " << static_cast<unsigned>(c);
  }
}

struct NameCase {
  std::string_view name;
  bool alt;
  std::string expected;
};

// xterm numbers function keys in groups of twelve: 13..24 Shift, 25..36 Ctrl, 37..48 Ctrl+Shift,
// 49..60 Alt, 61..72 Alt+Shift. So F(13) is Shift+F1 (54h), and F(0) and F(73) are ignored.
// Ctrl+Shift+F1 has no code of its own, so it is Ctrl+F1 (5Eh) with both flags set. In extended
// names the trailing number is 1 plus Shift 1, Alt 2 and Ctrl 4: kLFT5 is Ctrl+Left (73h), kLFT8
// all three. A name with no number, such as kUP, means Shift.
TEST(KeyInput, NamedKeysBecomeBiosCodes) {
  const std::vector<NameCase> cases = {
      {"KEY_LEFT", false, Keystroke(0x4B00, kNoFlags)},
      {"KEY_RIGHT", false, Keystroke(0x4D00, kNoFlags)},
      {"KEY_UP", false, Keystroke(0x4800, kNoFlags)},
      {"KEY_DOWN", false, Keystroke(0x5000, kNoFlags)},
      {"KEY_HOME", false, Keystroke(0x4700, kNoFlags)},
      {"KEY_END", false, Keystroke(0x4F00, kNoFlags)},
      {"KEY_IC", false, Keystroke(0x5200, kNoFlags)},
      {"KEY_DC", false, Keystroke(0x5300, kNoFlags)},
      {"KEY_PPAGE", false, Keystroke(0x4900, kNoFlags)},
      {"KEY_NPAGE", false, Keystroke(0x5100, kNoFlags)},
      {"KEY_BACKSPACE", false, Keystroke(0x0E08, kNoFlags)},
      {"KEY_ENTER", false, Keystroke(0x1C0D, kNoFlags)},
      {"KEY_BTAB", false, Keystroke(0x0F00, kShiftFlag)},
      {"KEY_SR", false, Keystroke(0x4800, kShiftFlag)},
      {"KEY_SLEFT", false, Keystroke(0x4B00, kShiftFlag)},
      {"KEY_B2", false, Keystroke(0x4C00, kNoFlags)},
      {"KEY_UP", true, Keystroke(0x9800, kAltFlag)},
      // Function keys in xterm's numbering.
      {"KEY_F(1)", false, Keystroke(0x3B00, kNoFlags)},
      {"KEY_F(2)", false, Keystroke(0x3C00, kNoFlags)},
      {"KEY_F(10)", false, Keystroke(0x4400, kNoFlags)},
      {"KEY_F(11)", false, Keystroke(0x8500, kNoFlags)},
      {"KEY_F(12)", false, Keystroke(0x8600, kNoFlags)},
      {"KEY_F(13)", false, Keystroke(0x5400, kShiftFlag)},
      {"KEY_F(24)", false, Keystroke(0x8800, kShiftFlag)},
      {"KEY_F(25)", false, Keystroke(0x5E00, kCtrlFlag)},
      {"KEY_F(37)", false, Keystroke(0x5E00, kCtrlFlag | kShiftFlag)},
      {"KEY_F(49)", false, Keystroke(0x6800, kAltFlag)},
      {"KEY_F(61)", false, Keystroke(0x6800, kAltFlag | kShiftFlag)},
      {"KEY_F(2)", true, Keystroke(0x6900, kAltFlag)},
      {"KEY_F(0)", false, "ignored"},
      {"KEY_F(73)", false, "ignored"},
      {"KEY_F(x)", false, "ignored"},
      // Extended names of modified keys.
      {"kLFT5", false, Keystroke(0x7300, kCtrlFlag)},
      {"kRIT5", false, Keystroke(0x7400, kCtrlFlag)},
      {"kUP", false, Keystroke(0x4800, kShiftFlag)},
      {"kDN3", false, Keystroke(0xA000, kAltFlag)},
      {"kHOM5", false, Keystroke(0x7700, kCtrlFlag)},
      {"kEND6", false, Keystroke(0x7500, kCtrlFlag | kShiftFlag)},
      {"kDC3", false, Keystroke(0xA300, kAltFlag)},
      {"kIC5", false, Keystroke(0x9200, kCtrlFlag)},
      {"kPRV5", false, Keystroke(0x8400, kCtrlFlag)},
      {"kNXT", false, Keystroke(0x5100, kShiftFlag)},
      {"kLFT8", false, Keystroke(0x9B00, kAltFlag | kCtrlFlag | kShiftFlag)},
      {"kLFT9", false, "ignored"},
      {"kLFT1", false, "ignored"},
      {"kDC", false, Keystroke(0x5300, kShiftFlag)},
      {"kFOO5", false, "ignored"},
      {"KEY_MOUSE", false, "ignored"},
      {"KEY_RESIZE", false, "ignored"},
      {"", false, "ignored"},
  };
  // Unknown names and names the BIOS ignores must both print "ignored". The message adds " with
  // Alt" to tell the two calls on one name apart.
  for (const NameCase& c : cases)
    EXPECT_EQ(Describe(InputOfName(c.name, c.alt)), c.expected)
        << c.name << (c.alt ? " with Alt" : "");
}

// Only 2..8 are modifier numbers. Number 8 is 1 + 1 + 2 + 4, all three modifiers, and 6 is 1 + 1 +
// 4, Ctrl with Shift.
TEST(KeyInput, XtermModifierNumbers) {
  EXPECT_FALSE(XtermModifiers(1));
  EXPECT_FALSE(XtermModifiers(9));
  const auto all = XtermModifiers(8);
  ASSERT_TRUE(all);
  EXPECT_TRUE(all->shift && all->alt && all->ctrl);
  const auto ctrlShift = XtermModifiers(6);
  EXPECT_TRUE(ctrlShift->shift && ctrlShift->ctrl && !ctrlShift->alt);
}

TEST(KeyInput, XtermSequencesForKeysATerminalDescriptionMayLack) {
  const std::vector<KeySequence> sequences = XtermKeySequences();
  // A sequence missing from the table yields a default input, which prints "ignored". The
  // comparison then fails instead of the test crashing.
  auto find = [&sequences](std::string_view sequence) -> KeyInput {
    for (const KeySequence& s : sequences)
      if (s.sequence == sequence) return InputOfKeyPress(s.press);
    return {};
  };
  EXPECT_EQ(Describe(find("\x1b[1;5D")), Keystroke(0x7300, kCtrlFlag));
  EXPECT_EQ(Describe(find("\x1b[1;2P")), Keystroke(0x5400, kShiftFlag));
  // 15 is xterm's number for F5 and 3 is Alt, so this is Alt+F5: Alt+F1 is 68h, and four keys on
  // gives 6Ch.
  EXPECT_EQ(Describe(find("\x1b[15;3~")), Keystroke(0x6C00, kAltFlag));
  EXPECT_EQ(Describe(find("\x1b[24;5~")), Keystroke(0x8A00, kCtrlFlag));
  EXPECT_EQ(Describe(find("\x1b[3~")), Keystroke(0x5300, kNoFlags));
  // Esc O Q is F2 in the xterm table. The keypad test below checks that only the Linux console's
  // keypad table reuses it.
  EXPECT_EQ(Describe(find("\x1bOQ")), Keystroke(0x3C00, kNoFlags));
  EXPECT_EQ(Describe(find("\x1b[1~")), Keystroke(0x4700, kNoFlags));
  EXPECT_EQ(Describe(find("\x1b[6;2~")), Keystroke(0x5100, kShiftFlag));
  // Each sequence once, each one complete: Esc, "[" or "O", and a final byte.
  std::vector<std::string> seen;
  for (const KeySequence& s : sequences) {
    // The message drops the leading Esc so the sequence prints legibly.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), s.sequence), 0) << s.sequence.substr(1);
    seen.push_back(s.sequence);
    // Esc, an introducer and a final byte are the least a sequence can have. This assertion also
    // guards the read of sequence[1].
    ASSERT_GE(s.sequence.size(), 3u);
    // Index 0 is Esc and index 1 the introducer, so the tail is fed from index 2. It must not end
    // before the last byte and must end exactly on it.
    SequenceTail tail(static_cast<char32_t>(s.sequence[1]));
    for (std::size_t i = 2; i + 1 < s.sequence.size(); ++i)
      EXPECT_FALSE(tail.Take(static_cast<char32_t>(s.sequence[i]))) << s.sequence.substr(1);
    EXPECT_TRUE(tail.Take(static_cast<char32_t>(s.sequence.back()))) << s.sequence.substr(1);
  }
}

// After "[" the parameters and ";" go on, and any byte from 40h to 7Eh ends the tail, whether "Z"
// or "~". An Esc ends a "[" tail at once. After "O", any single byte ends it, even a digit.
TEST(KeyInput, UnknownSequencesEndAtTheirFinalByte) {
  EXPECT_TRUE(SequenceTail::Starts(U'['));
  EXPECT_TRUE(SequenceTail::Starts(U'O'));
  EXPECT_FALSE(SequenceTail::Starts(U'x'));

  SequenceTail csi(U'[');
  for (char32_t c : std::u32string(U"1;2")) EXPECT_FALSE(csi.Take(c));
  EXPECT_TRUE(csi.Take(U'Z'));
  EXPECT_TRUE(SequenceTail(U'[').Take(U'~'));
  EXPECT_TRUE(SequenceTail(U'[').Take(0x1B));
  EXPECT_TRUE(SequenceTail(U'O').Take(U'1'));
}

// A kitty graphics answer that came too late for the start-up question: dropped whole. Esc "_"
// followed by anything else (Alt+_ and a key) costs one character at most.
TEST(KeyInput, LateGraphicsAnswersAreDroppedWhole) {
  // Each case: the characters after Esc "_", and how many of them the tail takes.
  struct Case {
    // The characters that follow Esc and the introducer.
    std::u32string after;
    // How many characters the tail consumes, counting the one on which Take returns true.
    std::size_t taken;
  };
  // "Gi=31;OK" is 8 characters, and then Esc and backslash end it at 10, leaving "abc" as typed
  // input. A BEL ends it too, at 9. A first character other than G ends the tail at once, and so
  // does a control character such as CR after G.
  const std::vector<Case> cases = {
      {U"Gi=31;OK\x1b\\abc", 10},
      {U"Gi=31;EINVAL:bad\x1b\\", 18},
      {U"Gi=31;OK\a", 9},
      {U"x=1", 1},
      {U"G\r", 2},
  };
  EXPECT_TRUE(SequenceTail::Starts(U'_'));
  EXPECT_TRUE(SequenceTail::Starts(U']'));
  for (const Case& c : cases) {
    SequenceTail tail(U'_');
    std::size_t taken = 0;
    while (taken < c.after.size() && !tail.Take(c.after[taken])) ++taken;
    // taken counts the characters before the one that ended the tail, hence the + 1.
    EXPECT_EQ(taken + 1, c.taken) << std::string(c.after.begin(), c.after.end());
  }
  // A colour answer after Esc "]".
  const std::vector<Case> colours = {
      {U"4;7;rgb:e5e5/e5e5/e5e5\x1b\\x", 24},
      {U"4;0;rgb:0/0/0\a", 14},
      {U"x", 1},
  };
  // A colour answer must start with a digit. "4;7;rgb:" plus three groups of "e5e5" and two
  // slashes is 22 characters, and Esc and backslash make 24.
  for (const Case& c : colours) {
    SequenceTail tail(U']');
    std::size_t taken = 0;
    while (taken < c.after.size() && !tail.Take(c.after[taken])) ++taken;
    EXPECT_EQ(taken + 1, c.taken) << std::string(c.after.begin(), c.after.end());
  }
  // An answer that never ends must still release the input. After G, endless printable characters
  // must end the tail within 300 characters. The bound of 1000 keeps a failing tail from hanging
  // the test.
  SequenceTail endless(U'_');
  EXPECT_FALSE(endless.Take(U'G'));
  std::size_t taken = 1;
  while (!endless.Take(U'x') && taken < 1000) ++taken;
  EXPECT_LE(taken, 300u);
}

}  // namespace
}  // namespace terminal

namespace terminal {
namespace {

// The keypad in application mode: digits and point type their characters (Num Lock on), the
// operators and Enter are the keypad's own keys; the Linux console's / * - take the places
// of xterm's F2..F4.
TEST(KeyInput, KeypadSequencesInApplicationMode) {
  struct Case {
    bool linuxConsole;
    const char* sequence;
    std::uint16_t code;
  };
  // With Num Lock on, a keypad digit is its key's scan code with the digit: Esc O p is 0 on the
  // Ins key (52h), giving 5230h. The operators use the keypad's own keys, + being 4Eh, and Enter
  // is the main Enter, 1C0Dh.
  const Case cases[] = {
      {false, "\x1bOp", 0x5230}, {false, "\x1bOu", 0x4C35}, {false, "\x1bOy", 0x4939},
      {false, "\x1bOn", 0x532E}, {false, "\x1bOk", 0x4E2B}, {false, "\x1bOm", 0x4A2D},
      {false, "\x1bOj", 0x372A}, {false, "\x1bOo", 0x352F}, {false, "\x1bOM", 0x1C0D},
      {true, "\x1bOl", 0x4E2B},  {true, "\x1bOS", 0x4A2D},  {true, "\x1bOR", 0x372A},
      {true, "\x1bOQ", 0x352F},
  };
  for (const Case& c : cases) {
    // Skips the Esc so the trace prints legibly.
    SCOPED_TRACE(c.sequence + 1);
    const auto sequences = KeypadSequences(c.linuxConsole);
    const auto found = std::find_if(sequences.begin(), sequences.end(),
                                    [&](const KeySequence& s) { return s.sequence == c.sequence; });
    ASSERT_NE(found, sequences.end());
    EXPECT_EQ(Describe(InputOfKeyPress(found->press)), Keystroke(c.code, kNoFlags));
  }
  // xterm's F2..F4 stay function keys there.
  for (const KeySequence& s : KeypadSequences(false))
    EXPECT_TRUE(s.sequence != "\x1bOQ" && s.sequence != "\x1bOR" && s.sequence != "\x1bOS");
}

}  // namespace
}  // namespace terminal
