#include "lineinput/line_input.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "console/console.h"
#include "pc/bios_video.h"
#include "pc/dos_console.h"
#include "pc/key_codes.h"
#include "pc/text_attribute.h"
#include "pc/text_mode.h"
#include "pc/text_palette.h"

namespace {

constexpr std::uint8_t kMaxWidth = pc::kTextColumns;
// Black on light grey: the attribute of a preselected text.
constexpr std::uint8_t kPreselectedAttribute =
    pc::AttributeOf(pc::vga_colour::kBlack, pc::vga_colour::kLightGrey);
constexpr std::uint8_t kFirstPrintable = 0x20;
// Never taken into the text, preselected or not (a preselected field is still emptied first,
// as by any printable key): the text becomes a comment saved between "{*" and "}" in a record
// line, where a "}" would end it early, and no record line ever holds a ";".
constexpr std::uint8_t kSemicolon = ';';
constexpr std::uint8_t kRightBrace = '}';
// WriteAt writes straight into the cells from column - 100 on, in the current text attribute.
constexpr std::uint8_t kDirectWriteOffset = 100;

// Scan codes of the keys the field acts on: the BIOS reports them in the high byte of the key
// code, also for the grey keys of an enhanced keyboard and with Ctrl held.
constexpr std::uint8_t kScanEscape = pc::ScanCodeOf(pc::PcKey::kEscape);
constexpr std::uint8_t kScanBackspace = pc::ScanCodeOf(pc::PcKey::kBackspace);
constexpr std::uint8_t kScanEnter = pc::ScanCodeOf(pc::PcKey::kEnter);
constexpr std::uint8_t kScanHome = pc::ScanCodeOf(pc::PcKey::kHome);
constexpr std::uint8_t kScanLeft = pc::ScanCodeOf(pc::PcKey::kLeft);
constexpr std::uint8_t kScanRight = pc::ScanCodeOf(pc::PcKey::kRight);
constexpr std::uint8_t kScanEnd = pc::ScanCodeOf(pc::PcKey::kEnd);
constexpr std::uint8_t kScanInsert = pc::ScanCodeOf(pc::PcKey::kInsert);
constexpr std::uint8_t kScanDelete = pc::ScanCodeOf(pc::PcKey::kDelete);

constexpr unsigned kByteBits = 8;
constexpr std::uint16_t kLowByte = 0xFF;

// The state of one run of the field.
struct Field {
  std::uint8_t column;
  std::uint8_t row;
  std::uint8_t width;
  ShortString& text;
  std::uint16_t capacity;
  std::int16_t fieldPos = 1;  // where the next character goes; the cursor stands on it
  bool preselected = true;
  bool overwriteMode = false;
  bool done = false;
  // Character high, attribute low; element i - 1 is the cell at column + i - 1.
  std::array<std::uint16_t, kMaxWidth> savedCells{};
};

std::uint8_t High(std::uint16_t word) { return static_cast<std::uint8_t>(word >> kByteBits); }
std::uint8_t Low(std::uint16_t word) { return static_cast<std::uint8_t>(word & kLowByte); }

std::int16_t TextLength(const Field& f) { return static_cast<std::int16_t>(f.text.Length()); }

std::uint8_t FieldColumn(const Field& f, int offset) {
  return static_cast<std::uint8_t>(f.column + offset);
}

// Puts the saved cell i (1-based) back under the field.
void RestoreSavedCell(const Field& f, int i) {
  const std::uint16_t cell = f.savedCells[static_cast<std::size_t>(i - 1)];
  WriteCell(FieldColumn(f, i - 1), f.row, High(cell), Low(cell));
}

// At column 81, past the screen, the console ignores the move and the cursor stays put.
void PlaceCursor(const Field& f) { GotoPosition(FieldColumn(f, f.fieldPos - 1), f.row); }

void DrawFieldText(const Field& f) {
  const std::uint8_t attribute = f.preselected ? kPreselectedAttribute : pc::ConsoleTextAttribute();
  for (int i = 1; i <= TextLength(f); ++i) {
    WriteCell(FieldColumn(f, i - 1), f.row, f.text.At(static_cast<std::size_t>(i)), attribute);
  }
}

void ClearField(Field& f) {
  f.text.Assign({}, f.capacity);
  f.fieldPos = 1;
  for (int i = 1; i <= f.width; ++i) RestoreSavedCell(f, i);
  GotoPosition(f.column, f.row);
  f.preselected = false;
}

void EndPreselection(Field& f) {
  f.preselected = false;
  DrawFieldText(f);
}

// Returns whether the key goes on to act by its scan code: not when it was finished early (a
// ";" or "}", or a full field).
bool TypeCharacter(Field& f, std::uint8_t character) {
  if (f.preselected) ClearField(f);
  if (character == kSemicolon || character == kRightBrace) return false;
  if (f.overwriteMode && f.fieldPos <= TextLength(f)) {
    f.text.Delete(static_cast<std::size_t>(f.fieldPos), 1);
  }
  if (TextLength(f) >= f.width) return false;
  const char typed = static_cast<char>(character);
  f.text.Insert(std::string_view(&typed, 1), static_cast<std::size_t>(f.fieldPos), f.capacity);
  ++f.fieldPos;
  DrawFieldText(f);
  PlaceCursor(f);
  return true;
}

void EndField(Field& f) { f.done = true; }

void ToggleOverwrite(Field& f) {
  f.overwriteMode = !f.overwriteMode;
  if (f.overwriteMode) {
    OverwriteCursor();
  } else {
    RestoreCursor();
  }
}

void MoveHome(Field& f) {
  EndPreselection(f);
  f.fieldPos = 1;
  PlaceCursor(f);
}

void MoveEnd(Field& f) {
  EndPreselection(f);
  f.fieldPos = static_cast<std::int16_t>(TextLength(f) + 1);
  PlaceCursor(f);
}

void MoveLeft(Field& f) {
  EndPreselection(f);
  if (f.fieldPos <= 1) return;
  --f.fieldPos;
  PlaceCursor(f);
}

void MoveRight(Field& f) {
  EndPreselection(f);
  if (f.fieldPos > TextLength(f)) return;
  ++f.fieldPos;
  PlaceCursor(f);
}

// The text shrank by one: the cell just right of it shows again what lay under the field.
void RestoreCellAfterText(const Field& f) { RestoreSavedCell(f, TextLength(f) + 1); }

void DeleteLeft(Field& f) {
  if (f.preselected) {
    ClearField(f);
    return;
  }
  if (f.fieldPos <= 1) return;
  f.text.Delete(static_cast<std::size_t>(f.fieldPos - 1), 1);
  --f.fieldPos;
  DrawFieldText(f);
  PlaceCursor(f);
  RestoreCellAfterText(f);
}

void DeleteRight(Field& f) {
  if (f.preselected) {
    ClearField(f);
    return;
  }
  if (f.fieldPos > TextLength(f)) return;
  f.text.Delete(static_cast<std::size_t>(f.fieldPos), 1);
  WriteAt(FieldColumn(f, kDirectWriteOffset), f.row, f.text);
  PlaceCursor(f);
  RestoreCellAfterText(f);
}

struct ScanAction {
  std::uint8_t scanCode;
  void (*act)(Field&);
};

// Every row whose scan code matches acts, in this order.
constexpr auto kScanActions = std::to_array<ScanAction>({
    {kScanEscape, EndField},         // 0
    {kScanEnter, EndField},          // 1
    {kScanInsert, ToggleOverwrite},  // 2
    {kScanHome, MoveHome},           // 3
    {kScanEnd, MoveEnd},             // 4
    {kScanLeft, MoveLeft},           // 5
    {kScanRight, MoveRight},         // 6
    {kScanBackspace, DeleteLeft},    // 7
    {kScanDelete, DeleteRight},      // 8
});
static_assert(kScanActions.size() == 9);

// A key with a character from 20h up types it and then still acts by its scan code, as the
// field always has: the keypad with Num Lock on gives digits with the scan codes of Home, End,
// the arrows, Insert and Delete, so keypad 4 types "4" and steps back onto it, keypad 0 types
// "0" and switches the mode. Ctrl+Backspace (character 7Fh) types 7Fh and deletes it again, so
// no control character ever reaches the text.
void HandleKey(Field& f, std::uint16_t key) {
  const std::uint8_t character = Low(key);
  if (character >= kFirstPrintable && !TypeCharacter(f, character)) return;
  const std::uint8_t scanCode = High(key);
  for (const ScanAction& action : kScanActions) {
    if (action.scanCode == scanCode) action.act(f);
  }
}

void StartField(Field& f) {
  if (f.width > kMaxWidth) f.width = kMaxWidth;
  if (f.text.Length() > f.width) f.text.Assign(f.text.View().substr(0, f.width), f.capacity);
  for (int i = 1; i <= f.width; ++i) {
    f.savedCells[static_cast<std::size_t>(i - 1)] = ReadCell(FieldColumn(f, i - 1), f.row);
  }
  FlushKeyboard();
  f.done = false;
  f.overwriteMode = false;
  RestoreCursor();
  f.fieldPos = static_cast<std::int16_t>(TextLength(f) + 1);
  f.preselected = true;
  DrawFieldText(f);
  PlaceCursor(f);
}

std::uint16_t NextKey() {
  while (!KeyWaiting()) {
  }
  return ReadKeyCode();
}

}  // namespace

bool EditLine(std::uint8_t column, std::uint8_t row, std::uint8_t width, ShortString& text,
              std::uint16_t capacity) {
  const pc::CursorReport entryCursor = pc::BiosReadCursor();
  Field field{column, row, width, text, capacity};
  StartField(field);
  std::uint16_t key = 0;
  while (!field.done) {
    key = NextKey();
    HandleKey(field, key);
  }
  const bool accepted = High(key) == kScanEnter;
  pc::BiosSetCursorType(entryCursor.startLine, entryCursor.endLine);
  FlushKeyboard();
  return accepted;
}
