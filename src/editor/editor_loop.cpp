#include "editor/editor_loop.h"

#include "common/program_texts.h"
#include "console/console.h"
#include "editor/glyph_grid.h"
#include "editor/glyph_record.h"
#include "editor/screen_layout.h"
#include "editor/values_panel.h"
#include "pc/key_codes.h"

std::uint8_t CursorColumn = 1;
std::uint8_t CursorRow = 1;
std::uint8_t ActiveCode = 1;
bool QuitRequested = false;
std::uint16_t LastKeyCode = 0;
std::uint32_t RandomSeed = 0;

namespace {

namespace scan {
using pc::PcKey;
constexpr std::uint8_t kEsc = pc::ScanCodeOf(PcKey::kEscape);
constexpr std::uint8_t kRight = pc::ScanCodeOf(PcKey::kRight), kLeft = pc::ScanCodeOf(PcKey::kLeft);
constexpr std::uint8_t kDown = pc::ScanCodeOf(PcKey::kDown), kUp = pc::ScanCodeOf(PcKey::kUp);
constexpr std::uint8_t kSpace = pc::ScanCodeOf(PcKey::kSpace);
constexpr std::uint8_t kF1 = pc::ScanCodeOf(PcKey::kF1), kF2 = pc::ScanCodeOf(PcKey::kF2);
constexpr std::uint8_t kF3 = pc::ScanCodeOf(PcKey::kF3), kF5 = pc::ScanCodeOf(PcKey::kF5);
constexpr std::uint8_t kF6 = pc::ScanCodeOf(PcKey::kF6);
constexpr std::uint8_t kComma = pc::ScanCodeOf(PcKey::kComma);
constexpr std::uint8_t kPeriod = pc::ScanCodeOf(PcKey::kPeriod);
constexpr std::uint8_t kMinus = pc::ScanCodeOf(PcKey::kMinus);
constexpr std::uint8_t kKeypadMinus = pc::ScanCodeOf(PcKey::kKeypadMinus);
constexpr std::uint8_t kEquals = pc::ScanCodeOf(PcKey::kEquals);
constexpr std::uint8_t kKeypadPlus = pc::ScanCodeOf(PcKey::kKeypadPlus);
}  // namespace scan

constexpr std::uint8_t kScratchCode = 0;
constexpr std::uint8_t kToFont = 0, kFromFont = 1;
constexpr std::uint8_t kLowestCode = 1, kHighestCode = 255;
constexpr int kShiftStep = 10;
// F1's generator, seeded 0 once per run: every run fills the same rows in the same order (00h
// 08h DCh 33h ... first), as the program promises its users. The multiplier and the increment 1
// are that sequence; the byte comes from the top because the low bits of such a step repeat
// quickly.
constexpr std::uint32_t kRandomMultiplier = 0x08088405;

void WriteScratchSlot() { TransferGlyph(kScratchCode, GlyphRows, kToFont); }
void LoadActiveGlyph() { TransferGlyph(ActiveCode, GlyphRows, kFromFont); }

// After a command that replaces rows of the glyph: the scratch slot, then the 16 value lines,
// then the grid, the order the commands have always had. The user sees all three change at once:
// front ends draw only while the program waits for a key. (Space keeps its own order: FlipPixel.)
void ShowChangedGlyph() {
  WriteScratchSlot();
  ShowRowValues();
  RedrawGrid();
}

void PrepareEditor() {
  DrawScreen();
  GlyphRows.fill(0);
  WriteScratchSlot();
  CursorColumn = 1;
  CursorRow = 1;
  ActiveCode = kLowestCode;
  QuitRequested = false;
  LockNoteShown = false;
  FlushKeyboard();
  DrawCursorCell(CursorColumn, CursorRow, true);
  ShowRowValues();
  ShowActiveCode(ActiveCode);
}

void MoveCursor(int columnStep, int rowStep) {
  DrawCursorCell(CursorColumn, CursorRow, false);
  CursorColumn = static_cast<std::uint8_t>(CursorColumn + columnStep);
  CursorRow = static_cast<std::uint8_t>(CursorRow + rowStep);
  DrawCursorCell(CursorColumn, CursorRow, true);
}

void FlipPixel() {
  std::uint8_t& rowByte = GlyphRows[CursorRow - 1];
  SetBit(rowByte, CursorColumn, !TestBit(rowByte, CursorColumn));
  DrawPixelCell(CursorColumn, CursorRow, TestBit(rowByte, CursorColumn));
  ShowRowValues();
  WriteScratchSlot();
}

void FillRandomly() {
  for (std::uint8_t& rowByte : GlyphRows) rowByte = RandomByte();
  ShowChangedGlyph();
}

// The step is 10 while either Shift key is held as the command runs; the result is clamped to
// 1..255 so the scratch slot never becomes the active code.
void StepActiveCode(int direction) {
  bool rightShift = false, leftShift = false;
  const int step = ShiftPressed(rightShift, leftShift) ? kShiftStep : 1;
  int code = ActiveCode + direction * step;
  if (code < kLowestCode) code = kLowestCode;
  if (code > kHighestCode) code = kHighestCode;
  ActiveCode = static_cast<std::uint8_t>(code);
  ShowActiveCode(ActiveCode);
}

void StepAndLoad(int direction) {
  StepActiveCode(direction);
  LoadActiveGlyph();
  ShowChangedGlyph();
}

// Each test compares the scan code on its own; no command changes it, so at most one runs.
void RunCommand(std::uint8_t code) {
  if (code == scan::kEsc) QuitRequested = true;
  if (code == scan::kRight && CursorColumn < pc::kGlyphWidth) MoveCursor(1, 0);
  if (code == scan::kLeft && CursorColumn > 1) MoveCursor(-1, 0);
  if (code == scan::kDown && CursorRow < pc::kGlyphHeight) MoveCursor(0, 1);
  if (code == scan::kUp && CursorRow > 1) MoveCursor(0, -1);
  if (code == scan::kSpace) FlipPixel();
  if (code == scan::kF1) FillRandomly();
  if (code == scan::kF2) SaveGlyphRecord();
  if (code == scan::kF3) {
    LoadActiveGlyph();
    ShowChangedGlyph();
  }
  if (code == scan::kF5) {
    GlyphRows.fill(0);
    ShowChangedGlyph();
  }
  if (code == scan::kF6) {
    GlyphRows[CursorRow - 1] = 0;
    ShowChangedGlyph();
  }
  if (code == scan::kComma && ActiveCode > kLowestCode) StepAndLoad(-1);
  if (code == scan::kPeriod && ActiveCode < kHighestCode) StepAndLoad(1);
  if ((code == scan::kMinus || code == scan::kKeypadMinus) && ActiveCode > kLowestCode)
    StepActiveCode(-1);
  if ((code == scan::kEquals || code == scan::kKeypadPlus) && ActiveCode < kHighestCode)
    StepActiveCode(1);
}

}  // namespace

std::uint8_t RandomByte() {
  RandomSeed = RandomSeed * kRandomMultiplier + 1;
  return static_cast<std::uint8_t>(RandomSeed >> 24);
}

void RunEditor() {
  PrepareEditor();
  do {
    if (KeyWaiting()) {
      LastKeyCode = ReadKeyCode();
      RunCommand(static_cast<std::uint8_t>(LastKeyCode >> 8));
    }
  } while (!QuitRequested);
}

void ShowSignOff() {
  SetTextMode3();
  SetTextColors(colour::kLightGrey, colour::kBlack);
  ClearScreen();
  FlushKeyboard();
  WriteLineEnd();
  WriteText(ShortString(kSignOff));
  WriteLineEnd();
  RestoreCursor();
}
