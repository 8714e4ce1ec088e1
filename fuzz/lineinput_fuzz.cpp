// The input field under random placement, text and keys, within the caller's duties (the field
// on the screen, capacity at least the width, the output window the whole screen). After every
// key the field is compared with a model of what it promises: the text within the width, the
// cursor on the insertion point, the text's cells, and the saved cells right of the text.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "fuzz_support.h"
#include "lineinput/line_input.h"
#include "pc/bios_video.h"
#include "pc/display.h"
#include "pc/dos_console.h"
#include "pc/machine.h"
#include "support/headless_host.h"

namespace {

constexpr std::size_t kMaxKeys = 300;
constexpr int kColumns = 80, kRows = 25;
constexpr std::uint8_t kFirstPrintable = 0x20;
constexpr std::uint8_t kPreselectedAttribute = 0x70;
constexpr std::uint8_t kForegroundColours = 16, kBackgroundColours = 8;
constexpr std::uint8_t kOverwriteStart = 0x00, kOverwriteEnd = 0x04;

namespace scan {
using fuzz::PcKey, fuzz::Scan;
constexpr std::uint8_t kEscape = Scan(PcKey::kEscape), kBackspace = Scan(PcKey::kBackspace);
constexpr std::uint8_t kEnter = Scan(PcKey::kEnter), kHome = Scan(PcKey::kHome);
constexpr std::uint8_t kLeft = Scan(PcKey::kLeft), kRight = Scan(PcKey::kRight);
constexpr std::uint8_t kEnd = Scan(PcKey::kEnd), kInsert = Scan(PcKey::kInsert);
constexpr std::uint8_t kDelete = Scan(PcKey::kDelete);
}  // namespace scan

struct KeyEntry {
  std::uint16_t code;  // scan code high, character low
};

// The keys the field acts on, with their keypad and grey-key twins, characters it treats
// specially, and keys it ignores.
// clang-format off
using fuzz::PcKey, fuzz::Plain, fuzz::Shifted, fuzz::Ctrl;
constexpr auto kKeys = std::to_array<KeyEntry>({
    /*  0 */ {Plain(PcKey::kEscape)},         /*  1 */ {Plain(PcKey::kEnter)},
    /*  2 */ {Ctrl(PcKey::kEnter)},           /*  3 */ {Plain(PcKey::kBackspace)},
    /*  4 */ {Plain(PcKey::kDelete)},         /*  5 */ {Plain(PcKey::kHome)},
    /*  6 */ {Plain(PcKey::kEnd)},            /*  7 */ {Plain(PcKey::kLeft)},
    /*  8 */ {Plain(PcKey::kRight)},          /*  9 */ {Plain(PcKey::kInsert)},
    /* 10 */ {Shifted(PcKey::kKeypad7)},      /* 11 */ {Shifted(PcKey::kKeypad1)},
    /* 12 */ {Shifted(PcKey::kKeypad4)},      /* 13 */ {Shifted(PcKey::kKeypad6)},
    /* 14 */ {Shifted(PcKey::kKeypad0)},      /* 15 */ {Shifted(PcKey::kKeypadPoint)},
    /* 16 */ {fuzz::kGreyHome},               /* 17 */ {fuzz::kGreyDelete},
    /* 18 */ {Plain(PcKey::kSemicolon)},      /* 19 */ {Shifted(PcKey::kRightBracket)},
    /* 20 */ {Plain(PcKey::kA)},              /* 21 */ {Shifted(PcKey::kZ)},
    /* 22 */ {Plain(PcKey::kSpace)},          /* 23 */ {0x0082},  // e acute, no key of its own
    /* 24 */ {0x00FF},                        /* 25 */ {Plain(PcKey::kTab)},
    /* 26 */ {Plain(PcKey::kF1)},             /* 27 */ {Plain(PcKey::kUp)},
});
// clang-format on
static_assert(kKeys.size() == 28);

// Choices past the table: a key code from the next two bytes, a character from the next byte.
constexpr std::size_t kRawWordChoice = kKeys.size();
constexpr std::size_t kCharacterChoice = kKeys.size() + 1;
constexpr std::size_t kChoiceCount = kKeys.size() + 2;

std::uint8_t Low(std::uint16_t word) { return static_cast<std::uint8_t>(word & 0xFF); }
std::uint8_t High(std::uint16_t word) { return static_cast<std::uint8_t>(word >> 8); }

// What the screen held before the field opened: a pattern that differs from cell to cell.
pc::DisplayCell Backdrop(int column, int row, std::uint8_t seed) {
  const int i = (row - 1) * kColumns + column - 1;
  return {static_cast<std::uint8_t>(seed + i * 7), static_cast<std::uint8_t>(seed * 3 + i)};
}

// The field as its contract describes it: text, insertion point (1-based), preselection and
// overwrite mode.
struct FieldModel {
  int column, row, width;
  std::string text;
  int pos = 1;
  bool preselected = true;
  bool overwrite = false;

  int Length() const { return static_cast<int>(text.size()); }

  void Clear() {
    text.clear();
    pos = 1;
    preselected = false;
  }

  // Whether the key goes on to act by its scan code.
  bool Type(char c) {
    if (preselected) Clear();
    if (c == ';' || c == '}') return false;
    if (overwrite && pos <= Length()) text.erase(static_cast<std::size_t>(pos - 1), 1);
    if (Length() >= width) return false;
    text.insert(static_cast<std::size_t>(pos - 1), 1, c);
    ++pos;
    return true;
  }

  // A printable character is typed, and then the key still acts by its scan code. Returns
  // whether the key ends the field.
  bool Apply(std::uint16_t key) {
    if (Low(key) >= kFirstPrintable && !Type(static_cast<char>(Low(key)))) return false;
    switch (High(key)) {
      case scan::kEscape:
      case scan::kEnter:
        return true;
      case scan::kInsert:
        overwrite = !overwrite;
        break;
      case scan::kHome:
        preselected = false;
        pos = 1;
        break;
      case scan::kEnd:
        preselected = false;
        pos = Length() + 1;
        break;
      case scan::kLeft:
        preselected = false;
        if (pos > 1) --pos;
        break;
      case scan::kRight:
        preselected = false;
        if (pos <= Length()) ++pos;
        break;
      case scan::kBackspace:
        if (preselected) {
          Clear();
        } else if (pos > 1) {
          text.erase(static_cast<std::size_t>(pos - 2), 1);
          --pos;
        }
        break;
      case scan::kDelete:
        if (preselected) {
          Clear();
        } else if (pos <= Length()) {
          text.erase(static_cast<std::size_t>(pos - 1), 1);
        }
        break;
      default:
        break;
    }
    return false;
  }
};

struct Setup {
  std::uint8_t column, row, width;
  std::uint16_t capacity;
  std::uint8_t foreground, background, backdropSeed;
  bool hiddenAtEntry;
  std::string text;
};

Setup ReadSetup(fuzz::ByteReader& input) {
  Setup s{};
  s.width = input.Byte();
  const int shown = s.width > kColumns ? kColumns : s.width;
  // The field's last cell column + shown - 1 stays on the screen.
  s.column = static_cast<std::uint8_t>(1 + input.Byte() % (kColumns + 1 - shown));
  s.row = static_cast<std::uint8_t>(1 + input.Byte() % kRows);
  s.capacity =
      static_cast<std::uint16_t>(s.width + input.Byte() % (ShortString::kMaxLength + 1 - s.width));
  s.foreground = input.Byte() % kForegroundColours;
  s.background = input.Byte() % kBackgroundColours;
  s.backdropSeed = input.Byte();
  s.hiddenAtEntry = input.Byte() & 1;
  // The caller's string never holds more than its capacity.
  s.text = input.Bytes(input.Byte() % (s.capacity + 1u));
  return s;
}

class FieldChecker {
 public:
  FieldChecker(const Setup& setup, FieldModel& model, std::uint8_t textAttribute,
               std::uint16_t savedShape)
      : setup_(setup), model_(model), textAttribute_(textAttribute), savedShape_(savedShape) {}

  // fieldOpen: false after the last key, when the field has put the cursor shape back.
  void AfterKey(std::size_t index, std::uint16_t key, bool fieldOpen) {
    index_ = index;
    key_ = key;
    model_.Apply(key);
    Check(fieldOpen);
  }

  void Check(bool fieldOpen = true) const {
    if (model_.Length() > model_.width) FailAt("model text longer than the width");
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) CheckCell(column, row);
    }
    if (fieldOpen) CheckCursorShape();
    CheckCursorPlace();
  }

 private:
  [[noreturn]] void FailAt(const char* what, int column = 0) const {
    fuzz::Fail(
        "after key %zu (%04X) in a field of width %d at %d,%d: %s (column %d); model text "
        "\"%s\" pos %d%s%s",
        index_, key_, model_.width, model_.column, model_.row, what, column,
        fuzz::Printable(model_.text).c_str(), model_.pos, model_.preselected ? " preselected" : "",
        model_.overwrite ? " overwrite" : "");
  }

  // The text's characters in its attribute, then the saved cells, and no change elsewhere.
  void CheckCell(int column, int row) const {
    const pc::DisplayCell cell = pc::ReadDisplayCell(column - 1, row - 1);
    const int offset = column - model_.column;  // 0-based place in the field
    if (row == model_.row && offset >= 0 && offset < model_.Length()) {
      const pc::DisplayCell expected{
          static_cast<std::uint8_t>(model_.text[static_cast<std::size_t>(offset)]),
          model_.preselected ? kPreselectedAttribute : textAttribute_};
      if (cell != expected) FailAt("text cell differs", column);
      return;
    }
    if (cell != Backdrop(column, row, setup_.backdropSeed)) FailAt("cell not restored", column);
  }

  // The shape at start-up in insert mode, a block's top half in overwrite mode.
  void CheckCursorShape() const {
    const pc::CursorReport shape = pc::BiosReadCursor();
    const std::uint16_t expectedShape =
        model_.overwrite ? static_cast<std::uint16_t>(kOverwriteStart << 8 | kOverwriteEnd)
                         : savedShape_;
    if ((shape.startLine << 8 | shape.endLine) != expectedShape) FailAt("cursor shape");
  }

  void CheckCursorPlace() const {
    // At column 81 the console ignores the move; the cursor stays where it was.
    const int column = model_.column + model_.pos - 1;
    if (column > kColumns) return;
    const pc::DisplayCursor cursor = pc::ReadDisplayCursor();
    if (cursor.column + 1 != column || cursor.row + 1 != model_.row) {
      FailAt("cursor not on the insertion point", cursor.column + 1);
    }
  }

  const Setup& setup_;
  FieldModel& model_;
  std::uint8_t textAttribute_;
  std::uint16_t savedShape_;
  std::size_t index_ = 0;
  std::uint16_t key_ = 0;
};

// The keys up to the one that ends the field, told by a copy of the model.
std::vector<std::uint16_t> ReadKeys(fuzz::ByteReader& input, FieldModel model) {
  std::vector<std::uint16_t> keys;
  while (!input.Empty() && keys.size() < kMaxKeys) {
    const std::size_t choice = input.Byte() % kChoiceCount;
    std::uint16_t key = 0;
    if (choice == kRawWordChoice) {
      key = input.Word();
    } else if (choice == kCharacterChoice) {
      key = input.Byte();
    } else {
      key = kKeys[choice].code;
    }
    keys.push_back(key);
    if (model.Apply(key)) return keys;
  }
  keys.push_back(kKeys[keys.size() % 2].code);  // Esc or Enter
  return keys;
}

void PaintBackdrop(std::uint8_t seed) {
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const pc::DisplayCell cell = Backdrop(column, row, seed);
      WriteCell(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row), cell.character,
                cell.attribute);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ByteReader input(data, size);
  const Setup setup = ReadSetup(input);

  pc::ResetMachine();
  pc::HeadlessHost host;
  pc::ScopedHost attach(host);
  InitConsole();
  SetTextColors(setup.foreground, setup.background);
  PaintBackdrop(setup.backdropSeed);
  if (setup.hiddenAtEntry) HideCursor();
  const pc::CursorReport entryShape = pc::BiosReadCursor();

  const int shownWidth = setup.width > kColumns ? kColumns : setup.width;
  FieldModel model{setup.column, setup.row, shownWidth,
                   setup.text.substr(0, static_cast<std::size_t>(shownWidth))};
  model.pos = model.Length() + 1;
  const std::vector<std::uint16_t> keys = ReadKeys(input, model);
  FieldChecker checker(setup, model, pc::ConsoleTextAttribute(), SavedCursorShape);
  host.Then([&checker] { checker.Check(); });
  for (std::size_t i = 0; i < keys.size(); ++i) {
    host.Type(keys[i]);
    // The field reads no key after the last one: its check runs after EditLine returns.
    if (i + 1 < keys.size())
      host.Then([&checker, i, &keys] { checker.AfterKey(i + 1, keys[i], true); });
  }

  ShortString text(setup.text, setup.capacity);
  bool accepted = false;
  try {
    accepted = EditLine(setup.column, setup.row, setup.width, text, setup.capacity);
  } catch (const pc::HostInputExhausted&) {
    fuzz::Fail("the field kept reading after Esc or Enter");
  }
  if (host.Remaining() != 0) fuzz::Fail("the field ended before its last key");
  checker.AfterKey(keys.size(), keys.back(), false);
  if (accepted != (High(keys.back()) == scan::kEnter)) fuzz::Fail("wrong result for the last key");
  if (text.View() != model.text) {
    fuzz::Fail("text \"%s\", expected \"%s\"", fuzz::Printable(text.ToString()).c_str(),
               fuzz::Printable(model.text).c_str());
  }
  const pc::CursorReport exitShape = pc::BiosReadCursor();
  if (exitShape.startLine != entryShape.startLine || exitShape.endLine != entryShape.endLine) {
    fuzz::Fail("cursor shape not restored");
  }
  return 0;
}
