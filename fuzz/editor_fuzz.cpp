// The whole program under random keystrokes. The input becomes up to 400 keys, each with a
// Shift state, typed into the real RunProgram on the headless host; after every key the
// screen, font memory, editor state and brelv.out are checked against what the editor
// promises. F2 saves go to a private temporary directory.
//
// The program runs on a stack of its own for the whole session and starts up once: between
// inputs the harness puts the machine and the program's records back as they were when it
// first waited for a key, which is the state a fresh start gives, instead of starting it
// again (the mode set, the font load and the screen cost most of a short input). An input
// that ends the program (Esc in the editor, Ctrl+Break) ends it for real, and the program
// starts afresh for the next one. The keys are typed and checked on the program's stack, at
// its waits for a key, so an input costs two stack switches however many keys it has.
//
// A key is checked where the screen changed or what it should show did (most keys touch one or
// two rows, many none), the whole screen once the input's keys are done; an input allocates
// nothing but what its saves need, so ASan's quarantine does not cost it fresh pages.
#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "console/console.h"
#include "editor/editor_loop.h"
#include "editor/glyph_grid.h"
#include "editor/glyph_record.h"
#include "editor/program.h"
#include "editor/screen_layout.h"
#include "fuzz_support.h"
#include "pc/bios_keyboard.h"
#include "pc/display.h"
#include "pc/font_file.h"
#include "pc/host.h"
#include "pc/machine.h"

namespace {

constexpr std::size_t kMaxKeys = 400;
constexpr int kNormalExit = 0, kBreakExit = 255;

// Key codes as the BIOS reports them: scan code high, character low.
using fuzz::PcKey, fuzz::Plain, fuzz::Shifted, fuzz::Ctrl, fuzz::Scan;
constexpr std::uint16_t kEscKey = Plain(PcKey::kEscape);
constexpr std::uint8_t kScanEsc = Scan(PcKey::kEscape), kScanEnter = Scan(PcKey::kEnter);
constexpr std::uint8_t kScanF2 = Scan(PcKey::kF2);
constexpr std::uint8_t kFirstPrintable = 0x20;
constexpr std::uint8_t kBreakConfirmation = 0xBB;  // Break only when the next byte is this

struct KeyEntry {
  std::uint16_t code;
  const char* name;
};

// Every command key, the keys the comment prompt acts on, keypad and grey-key variants, and
// characters the prompt treats specially.
// clang-format off
constexpr auto kKeys = std::to_array<KeyEntry>({
    /*  0 */ {Plain(PcKey::kRight), "Right"},               /*  1 */ {Plain(PcKey::kLeft), "Left"},
    /*  2 */ {Plain(PcKey::kDown), "Down"},                 /*  3 */ {Plain(PcKey::kUp), "Up"},
    /*  4 */ {Plain(PcKey::kSpace), "Space"},               /*  5 */ {Plain(PcKey::kF1), "F1"},
    /*  6 */ {Plain(PcKey::kF2), "F2"},                     /*  7 */ {Plain(PcKey::kF3), "F3"},
    /*  8 */ {Plain(PcKey::kF4), "F4"},                     /*  9 */ {Plain(PcKey::kF5), "F5"},
    /* 10 */ {Plain(PcKey::kF6), "F6"},                     /* 11 */ {Plain(PcKey::kComma), ","},
    /* 12 */ {Shifted(PcKey::kComma), "<"},                 /* 13 */ {Plain(PcKey::kPeriod), "."},
    /* 14 */ {Shifted(PcKey::kPeriod), ">"},                /* 15 */ {Plain(PcKey::kMinus), "-"},
    /* 16 */ {Shifted(PcKey::kMinus), "_"},                 /* 17 */ {Plain(PcKey::kEquals), "="},
    /* 18 */ {Shifted(PcKey::kEquals), "+"},                /* 19 */ {Plain(PcKey::kKeypadMinus), "keypad -"},
    /* 20 */ {Plain(PcKey::kKeypadPlus), "keypad +"},       /* 21 */ {Plain(PcKey::kEnter), "Enter"},
    /* 22 */ {Ctrl(PcKey::kEnter), "Ctrl+Enter"},           /* 23 */ {fuzz::kGreyEnter, "grey Enter"},
    /* 24 */ {Plain(PcKey::kBackspace), "Backspace"},       /* 25 */ {Ctrl(PcKey::kBackspace), "Ctrl+Backspace"},
    /* 26 */ {Plain(PcKey::kDelete), "Delete"},             /* 27 */ {Plain(PcKey::kHome), "Home"},
    /* 28 */ {Plain(PcKey::kEnd), "End"},                   /* 29 */ {Plain(PcKey::kInsert), "Insert"},
    /* 30 */ {fuzz::kGreyHome, "grey Home"},                /* 31 */ {fuzz::kGreyDelete, "grey Delete"},
    /* 32 */ {Shifted(PcKey::kKeypad7), "keypad 7"},        /* 33 */ {Shifted(PcKey::kKeypad1), "keypad 1"},
    /* 34 */ {Shifted(PcKey::kKeypad0), "keypad 0"},        /* 35 */ {Shifted(PcKey::kKeypadPoint), "keypad ."},
    /* 36 */ {Plain(PcKey::kTab), "Tab"},                   /* 37 */ {Plain(PcKey::kSemicolon), ";"},
    /* 38 */ {Shifted(PcKey::kRightBracket), "}"},          /* 39 */ {Shifted(PcKey::kLeftBracket), "{"},
    /* 40 */ {Plain(PcKey::kA), "a"},                       /* 41 */ {Shifted(PcKey::kZ), "Z"},
    /* 42 */ {Plain(PcKey::kDigit0), "0"},                  /* 43 */ {Shifted(PcKey::kDigit8), "*"},
    /* 44 */ {0x0082, "e acute"},                           /* 45 */ {0x00FF, "FFh"},
    /* 46 */ {Plain(PcKey::kEscape), "Esc"},
});
static_assert(kKeys.size() == 47);

// Choices past the table: a key code from the next two bytes, a character without a scan code
// from the next byte, Ctrl+Break.
constexpr std::size_t kRawWordChoice = kKeys.size();
constexpr std::size_t kCharacterChoice = kKeys.size() + 1;
constexpr std::size_t kBreakChoice = kKeys.size() + 2;
constexpr std::size_t kChoiceCount = kKeys.size() + 3;
constexpr std::uint8_t kChoiceMask = 0x3F;
constexpr unsigned kShiftBitsShift = 6;

// Screen places the editor draws into, 1-based as the program counts.
using namespace layout;
constexpr int kPromptFieldRight = kPromptColumn + kPromptWidth - 1;
constexpr std::uint8_t kNormalAttribute = 0x07, kPreselectedAttribute = 0x70;
constexpr std::uint8_t kTitleAttribute = 0x7F;
constexpr std::uint8_t kCursorMark = 0xFE, kBlank = 0x20;
using colour::kBlack, colour::kLightGrey, colour::kWhite;
constexpr std::uint8_t kBoxBottomLeft = 0xC8, kBoxHorizontal = 0xCD, kBoxBottomRight = 0xBC;
constexpr std::size_t kMaxCommentLength = kPromptWidth;  // the field holds no more
constexpr int kRecordValueCount = pc::kGlyphHeight;
constexpr unsigned kMaxByteValue = 255;

// What the fuzz input asked for at one key and what the run should be in afterwards.
struct Step {
  std::size_t index;
  const char* name;
  std::uint16_t code;
  bool inPrompt;  // after this key
  bool endsPrompt;
  bool entersPrompt;
};

struct EditorState {
  std::uint8_t code;
  pc::Glyph rows;
};

// Whether two blocks hold the same bytes. Not memcmp: the sanitizers' memcmp checks both blocks'
// shadow memory and hands the bytes to libFuzzer, whose table of compared values is for what the
// program compares, not for the screens and fonts the checks compare. The checks compare only
// live memory of their own and the adapter's, so the loads need no checks of their own either.
__attribute__((no_sanitize("address", "undefined"))) bool SameBytes(const void* a, const void* b,
                                                                    std::size_t size) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  std::uint64_t differs = 0;  // no early exit, eight bytes at a time
  std::size_t i = 0;
  for (; i + sizeof differs <= size; i += sizeof differs) {
    std::uint64_t u, v;
    __builtin_memcpy(&u, x + i, sizeof u);
    __builtin_memcpy(&v, y + i, sizeof v);
    differs |= u ^ v;
  }
  for (; i < size; ++i) differs |= static_cast<unsigned char>(x[i] ^ y[i]);
  return differs == 0;
}

// Screen rows as the bits of a set: bit r - 1 for row r.
using RowSet = std::uint32_t;
constexpr RowSet RowBit(int row) { return RowSet{1} << (row - 1); }
constexpr RowSet RowSpan(int first, int last) { return (RowBit(last + 1) - 1) & ~(RowBit(first) - 1); }
constexpr RowSet kAllRows = RowSpan(1, kScreenRows);
constexpr RowSet kLogRowSet = RowSpan(kLogTop, kLogBottom);
static_assert(kScreenRows < 32);

// The screen as the checks read it.
pc::DisplayScreen shownScreen{};

// Brings shownScreen up to date and tells which rows changed since it last did. The adapter
// keeps cell n's character in plane 0 and its attribute in plane 1, both at byte 2n: a row is
// compared there as two blocks against the copy taken when it last changed, and converted only
// when it differs; while no store reached those planes (their generation is unchanged) nothing
// is read at all. Most keys change one or two rows, or none.
class ScreenReader {
 public:
  // The next Refresh compares every row: the machine was put back or started afresh.
  void Forget() { generation_.reset(); }

  RowSet Refresh() {
    const std::uint64_t generation = pc::ReadDisplayGenerations().text;
    if (generation == generation_) return 0;
    const bool all = !generation_;
    generation_ = generation;
    const pc::VgaAdapter& vga = pc::TheMachine().vga;
    RowSet changed = 0;
    for (int row = 1; row <= kScreenRows; ++row) {
      const std::size_t first = static_cast<std::size_t>(row - 1) * kRowBytes;
      bool differs = all;
      for (const int plane : {pc::kCharacterPlane, pc::kAttributePlane}) {
        const std::uint8_t* now = &vga.planes[static_cast<std::size_t>(plane)][first];
        std::uint8_t* seen = &seen_[static_cast<std::size_t>(plane)][first];
        if (!all && SameBytes(now, seen, kRowBytes)) continue;
        std::memcpy(seen, now, kRowBytes);
        differs = true;
      }
      if (differs) {
        changed |= RowBit(row);
        Convert(row);
      }
    }
    return changed;
  }

 private:
  static constexpr std::size_t kRowBytes = std::size_t{kScreenColumns} * 2;

  void Convert(int row) {
    const std::size_t first = static_cast<std::size_t>(row - 1) * kScreenColumns;
    for (std::size_t cell = first; cell < first + kScreenColumns; ++cell) {
      shownScreen[cell] = {seen_[pc::kCharacterPlane][cell * 2], seen_[pc::kAttributePlane][cell * 2]};
    }
  }

  std::optional<std::uint64_t> generation_;
  std::array<std::array<std::uint8_t, kRowBytes * kScreenRows>, 2> seen_{};
};
ScreenReader screenReader;

pc::DisplayCell Cell(int column, int row) {
  return shownScreen[static_cast<std::size_t>((row - 1) * kScreenColumns + column - 1)];
}

// Whether the row shows text from column first on, compared in place: the checks after every key
// make no strings of their own.
bool Shows(int row, int first, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (Cell(first + static_cast<int>(i), row).character != static_cast<std::uint8_t>(text[i])) return false;
  }
  return true;
}

std::string Text(int row, int first, int last) {
  std::string text;
  for (int column = first; column <= last; ++column) {
    text.push_back(static_cast<char>(Cell(column, row).character));
  }
  return text;
}

// "HH h   DDD d": the value in hexadecimal and decimal, as the values panel shows it; made once
// for every byte.
const std::string& ValueText(unsigned value) {
  static const auto texts = [] {
    std::array<std::string, kMaxByteValue + 1> made;
    for (unsigned byte = 0; byte <= kMaxByteValue; ++byte) {
      char text[16];
      std::snprintf(text, sizeof text, "%02X h   %03u d", byte, byte);
      made[byte] = text;
    }
    return made;
  }();
  return texts[value];
}

std::string RecordValuesText(const EditorState& state) {
  char code[8];
  std::snprintf(code, sizeof code, "%03u", state.code);
  std::string record = std::string("{QXR ") + code;
  for (const std::uint8_t value : state.rows) record += ", " + std::to_string(value);
  return record + "}";
}

// Reads "0".."255" without leading zeros from the front of text.
bool TakeByteNumber(std::string_view& text) {
  std::size_t digits = 0;
  unsigned value = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9' && digits < 4) {
    value = value * 10 + static_cast<unsigned>(text[digits] - '0');
    ++digits;
  }
  if (digits == 0 || digits > 3 || value > kMaxByteValue) return false;
  if (digits > 1 && text[0] == '0') return false;
  text.remove_prefix(digits);
  return true;
}

bool TakePrefix(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

bool CommentByteAllowed(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= kFirstPrintable && c != ';' && c != '}';
}

// "{QXR " + three digits + 16 times ", " and a byte value + "}", then optionally "{*" + a
// comment of 1..20 bytes from 20h up without ";" or "}" + "}".
bool WellFormedRecord(std::string_view line) {
  if (!TakePrefix(line, "{QXR ") || line.size() < 3) return false;
  for (int i = 0; i < 3; ++i) {
    if (line[static_cast<std::size_t>(i)] < '0' || line[static_cast<std::size_t>(i)] > '9') {
      return false;
    }
  }
  const unsigned code =
      static_cast<unsigned>((line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0'));
  if (code > kMaxByteValue) return false;
  line.remove_prefix(3);
  for (int i = 0; i < kRecordValueCount; ++i) {
    if (!TakePrefix(line, ", ") || !TakeByteNumber(line)) return false;
  }
  if (!TakePrefix(line, "}")) return false;
  if (line.empty()) return true;
  if (!TakePrefix(line, "{*")) return false;
  const std::size_t end = line.find('}');
  if (end == std::string_view::npos || end == 0 || end > kMaxCommentLength) return false;
  for (std::size_t i = 0; i < end; ++i) {
    if (!CommentByteAllowed(line[i])) return false;
  }
  return end + 1 == line.size();
}

// The whole of brelv.out in the current directory, empty when there is none; read into one
// buffer kept for the session (a stream's buffer, new for every input, cost page faults).
const std::string& ReadLogFile() {
  static std::string bytes;
  bytes.clear();
  const int fd = open("brelv.out", O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) fuzz::Fail("cannot open brelv.out: %s", std::strerror(errno));
    return bytes;
  }
  char chunk[4096];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) fuzz::Fail("cannot read brelv.out: %s", std::strerror(errno));
    if (got == 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  close(fd);
  return bytes;
}

// Every line of the file a well-formed record ending in CR LF.
void CheckLogFileLines(const std::string& bytes) {
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) fuzz::Fail("brelv.out does not end with CR LF");
    const std::string line = bytes.substr(start, end - start);
    if (!WellFormedRecord(line)) {
      fuzz::Fail("malformed record in brelv.out: %s", fuzz::Printable(line).c_str());
    }
    start = end + 2;
  }
}

bool InRange(int value, int low, int high) { return value >= low && value <= high; }

// Cells the editor draws into after start-up; everything else keeps its first look.
bool DrawnArea(int column, int row, bool inPrompt) {
  const bool gridOrValues =
      InRange(row, kGridTop, kGridBottom) &&
      (InRange(column, kGridLeft, kGridRight) || InRange(column, kRowValuesLeft, kRowValuesRight));
  const bool activeCode = row == kActiveCodeRow && InRange(column, kActiveCodeLeft, kActiveCodeRight);
  const bool promptField =
      inPrompt && row == kPromptRow && InRange(column, kPromptColumn, kPromptFieldRight);
  const bool logWindow = InRange(row, kLogTop, kLogBottom) && InRange(column, kLogLeft, kLogRight);
  return gridOrValues || activeCode || promptField || logWindow;
}

// The log window as a teletype: a line end scrolls it by one row, and writing past its right
// edge wraps to a new row.
class LogWindowModel {
 public:
  LogWindowModel() { rows_.fill(BlankRow()); }

  void Record(std::string_view text) {
    Scroll();
    std::size_t column = 0;
    for (const char c : text) {
      rows_[kLogRows - 1][column++] = c;
      if (column == static_cast<std::size_t>(kLogWidth)) {
        column = 0;
        Scroll();
      }
    }
  }

  std::string_view Row(int i) const {
    const Line& row = rows_[static_cast<std::size_t>(i)];
    return {row.data(), row.size()};
  }

 private:
  using Line = std::array<char, kLogWidth>;

  static Line BlankRow() {
    Line blank;
    blank.fill(' ');
    return blank;
  }

  void Scroll() {
    std::copy(rows_.begin() + 1, rows_.end(), rows_.begin());
    rows_[kLogRows - 1] = BlankRow();
  }

  std::array<Line, kLogRows> rows_;
};

class Checker {
 public:
  // At the program's first wait for a key: its first look of the screen.
  void Start(const pc::DisplayScreen& firstLook) {
    snapshot_ = firstLook;
    screenReader.Forget();
    screenReader.Refresh();
    std::string title(kTitleColumn - 1, ' ');
    title += TitleText().ToString();
    title.resize(kScreenColumns, ' ');
    if (Text(kTitleRow, 1, kScreenColumns) != title || Cell(1, kTitleRow).attribute != kTitleAttribute) {
      fuzz::Fail("title row at start-up: %s", fuzz::Printable(Text(kTitleRow, 1, kScreenColumns)).c_str());
    }
    static const Step startUp{0, "start-up", 0, false, false, false};
    CheckRows(startUp, kAllRows);
  }

  // After a key: the rows where the screen changed, and those where what it should show did.
  // Every other row shows what it showed when last checked, which is what it should still show,
  // so this finds every fault the whole screen's check would.
  void Check(const Step& step) { CheckRows(step, screenReader.Refresh() | ExpectedChanges(step)); }

  // Once an input's keys are done, the whole screen whatever changed, should a store ever have
  // reached the screen without counting as one.
  void CheckEverything(const Step& step) {
    screenReader.Refresh();
    CheckRows(step, kAllRows);
  }

  const std::string& ExpectedFile() const { return expectedFile_; }

 private:
  static std::size_t Index(int column, int row) {
    return static_cast<std::size_t>((row - 1) * kScreenColumns + column - 1);
  }

  // The state the screen was last found right for: what a row should show hangs on these.
  struct Checked {
    pc::Glyph rows;
    std::uint8_t cursorColumn, cursorRow, code;
    bool inPrompt;
  };

  void CheckRows(const Step& step, RowSet rows) {
    step_ = &step;
    CheckState();
    CheckGrid(rows);
    CheckValues(rows);
    CheckFont();
    CheckLayout(step.inPrompt, rows);
    if (rows & RowBit(kScreenRows)) CheckBottomEdge();
    CheckCursor(step.inPrompt);
    if (step.entersPrompt) CheckPromptDefault();
    if (step.inPrompt) CheckPromptField();
    if (step.endsPrompt) CheckSave(step);
    if (rows & kLogRowSet) CheckLogWindow();
    if (!step.inPrompt) lastEditorState_ = EditorState{ActiveCode, GlyphRows};
    checked_ = Checked{GlyphRows, CursorColumn, CursorRow, ActiveCode, step.inPrompt};
  }

  // The rows whose expected look the key changed: a glyph row's grid and value line, the grid
  // cursor's old and new rows, the active code, the prompt's row while it is open or when it
  // opens or closes, and the log window when a save adds to it.
  RowSet ExpectedChanges(const Step& step) const {
    RowSet rows = 0;
    for (int row = 1; row <= pc::kGlyphHeight; ++row) {
      const auto i = static_cast<std::size_t>(row - 1);
      if (GlyphRows[i] != checked_.rows[i]) rows |= RowBit(kGridTop + row - 1);
    }
    if ((CursorColumn != checked_.cursorColumn || CursorRow != checked_.cursorRow) &&
        InRange(CursorRow, 1, pc::kGlyphHeight)) {
      rows |= RowBit(kGridTop + CursorRow - 1) | RowBit(kGridTop + checked_.cursorRow - 1);
    }
    if (ActiveCode != checked_.code) rows |= RowBit(kActiveCodeRow);
    if (step.inPrompt || checked_.inPrompt) rows |= RowBit(kPromptRow);
    if (step.endsPrompt) rows |= kLogRowSet;
    return rows;
  }

  [[noreturn]] void FailAt(const char* what, const std::string& detail = {}) const {
    fuzz::Fail("after key %zu (%s, code %04X): %s %s", step_->index, step_->name, step_->code, what,
               fuzz::Printable(detail).c_str());
  }

  void CheckState() const {
    if (!InRange(CursorColumn, 1, pc::kGlyphWidth) || !InRange(CursorRow, 1, pc::kGlyphHeight)) {
      FailAt("grid cursor outside the grid",
             std::to_string(CursorColumn) + "," + std::to_string(CursorRow));
    }
    if (ActiveCode == 0) FailAt("active code 0, the scratch slot");
    if (step_->inPrompt && !step_->entersPrompt &&
        (ActiveCode != lastEditorState_.code || GlyphRows != lastEditorState_.rows)) {
      FailAt("the glyph or active code changed inside the comment prompt");
    }
  }

  // Each pixel takes two cells: the background shows the pixel, the character and foreground
  // the cursor mark.
  void CheckGrid(RowSet rows) const {
    for (int row = 1; row <= pc::kGlyphHeight; ++row) {
      if (!(rows & RowBit(row + kGridTop - 1))) continue;
      for (int column = 1; column <= pc::kGlyphWidth; ++column) {
        const bool lit = GlyphRows[static_cast<std::size_t>(row - 1)] & (0x80 >> (column - 1));
        const bool cursor = column == CursorColumn && row == CursorRow;
        const pc::DisplayCell expected{cursor ? kCursorMark : kBlank,
                                       static_cast<std::uint8_t>((lit ? kLightGrey : kBlack) << 4 |
                                                                 (cursor ? kWhite : kLightGrey))};
        const int left = kGridLeft + 2 * (column - 1);
        for (const int screenColumn : {left, left + 1}) {
          if (Cell(screenColumn, row + kGridTop - 1) != expected) {
            FailAt("grid cell differs from the glyph and cursor",
                   std::to_string(column) + "," + std::to_string(row));
          }
        }
      }
    }
  }

  void CheckValues(RowSet rows) const {
    for (int row = 1; row <= pc::kGlyphHeight; ++row) {
      const int screenRow = row + kGridTop - 1;
      if (!(rows & RowBit(screenRow))) continue;
      const std::string& expected = ValueText(GlyphRows[static_cast<std::size_t>(row - 1)]);
      if (!Shows(screenRow, kRowValuesLeft, expected)) {
        FailAt("value line differs from the glyph row", Text(screenRow, kRowValuesLeft, kRowValuesRight));
      }
      for (int column = kRowValuesLeft; column <= kRowValuesRight; ++column) {
        if (Cell(column, screenRow).attribute != kNormalAttribute) FailAt("value line colours");
      }
    }
    if ((rows & RowBit(kActiveCodeRow)) && !Shows(kActiveCodeRow, kActiveCodeLeft, ValueText(ActiveCode))) {
      FailAt("active code line differs from the active code",
             Text(kActiveCodeRow, kActiveCodeLeft, kActiveCodeRight));
    }
  }

  // Slot 0 shows the glyph being edited, after every key.
  void CheckFont() const {
    if (pc::ReadDisplayGlyph(0) != GlyphRows) FailAt("font slot 0 differs from the glyph rows");
  }

 public:
  // Slots 1..255 hold the standard font: looked at in the state every input starts from, which
  // each input's end then compares with (ProgramRunner::CheckFontPlane).
  static void CheckOtherSlots() {
    const pc::DisplayFont font = pc::ReadDisplayFont();
    const pc::FontBitmap& standard = pc::StandardFont();
    for (unsigned code = 1; code <= kMaxByteValue; ++code) {
      const auto& slot = font[code];
      const auto glyph = standard.Glyph(static_cast<std::uint8_t>(code));
      if (!std::equal(slot.begin(), slot.end(), glyph.begin())) {
        fuzz::Fail("font slot %u changed", code);
      }
    }
  }

 private:
  // A cell is two bytes without padding: a run compares as one block of memory.
  void CheckLayout(bool inPrompt, RowSet rows) const {
    static_assert(sizeof(pc::DisplayCell) == 2);
    for (int row = 1; row <= kScreenRows; ++row) {
      if (rows & RowBit(row)) CheckLayoutRow(inPrompt, row);
    }
  }

  void CheckLayoutRow(bool inPrompt, int row) const {
    for (const CellRun& run : StaticRuns(inPrompt, row)) {
      if (SameBytes(&shownScreen[run.first], &snapshot_[run.first], run.count * sizeof(pc::DisplayCell))) {
        continue;
      }
      for (std::size_t cell = run.first; cell < run.first + run.count; ++cell) {
        if (shownScreen[cell] == snapshot_[cell]) continue;
        FailAt("static layout changed at",
               std::to_string(cell % kScreenColumns + 1) + "," + std::to_string(cell / kScreenColumns + 1));
      }
    }
  }

  // Consecutive cells outside the drawn areas.
  struct CellRun {
    std::uint16_t first;
    std::uint16_t count;
  };

  // The static cells of each row as runs, listed once: a check compares them, a run at a time.
  static const std::vector<CellRun>& StaticRuns(bool inPrompt, int row) {
    using RowRuns = std::array<std::vector<CellRun>, kScreenRows>;
    static const auto lists = [] {
      std::array<RowRuns, 2> made;
      for (const bool prompt : {false, true}) {
        for (int row = 1; row <= kScreenRows; ++row) {
          std::vector<CellRun>& runs = made[static_cast<std::size_t>(prompt)][static_cast<std::size_t>(row - 1)];
          for (int column = 1; column <= kScreenColumns; ++column) {
            if (DrawnArea(column, row, prompt)) continue;
            const auto cell = static_cast<std::uint16_t>(Index(column, row));
            if (!runs.empty() && runs.back().first + runs.back().count == cell) {
              ++runs.back().count;
            } else {
              runs.push_back({cell, 1});
            }
          }
        }
      }
      return made;
    }();
    return lists[static_cast<std::size_t>(inPrompt)][static_cast<std::size_t>(row - 1)];
  }

  // Row 25 is the log frame's bottom edge; had anything scrolled the screen it would be gone.
  void CheckBottomEdge() const {
    static const std::string edge = static_cast<char>(kBoxBottomLeft) +
                                    std::string(kScreenColumns - 2, static_cast<char>(kBoxHorizontal)) +
                                    static_cast<char>(kBoxBottomRight);
    if (!Shows(kScreenRows, 1, edge)) {
      fuzz::Fail("bottom edge changed: %s", fuzz::Printable(Text(kScreenRows, 1, kScreenColumns)).c_str());
    }
  }

  // Hidden while the editor runs; inside the comment prompt on the field's row, within the text
  // or just after it.
  void CheckCursor(bool inPrompt) const {
    const pc::DisplayCursor cursor = pc::ReadDisplayCursor();
    if (!inPrompt) {
      if (cursor.visible) FailAt("hardware cursor visible outside the prompt");
      return;
    }
    const int column = cursor.column + 1;
    const int end = kPromptColumn + static_cast<int>(CommentText.Length());
    if (!cursor.visible || cursor.row + 1 != kPromptRow || !InRange(column, kPromptColumn, end)) {
      FailAt("prompt cursor misplaced", std::to_string(column) + "," +
                                            std::to_string(cursor.row + 1) +
                                            (cursor.visible ? " visible" : " hidden"));
    }
  }

  void CheckPromptDefault() const {
    const std::string expected = "Char #" + std::to_string(ActiveCode);
    if (CommentText.View() != expected) FailAt("prompt default", CommentText.ToString());
    if (Cell(kPromptColumn, kPromptRow).attribute != kPreselectedAttribute) {
      FailAt("prompt default not shown preselected");
    }
  }

  // The comment's characters in one attribute, blanks after them to the field's end.
  void CheckPromptField() const {
    const std::string_view text = CommentText.View();
    if (text.size() > kMaxCommentLength) FailAt("comment longer than the field", std::string(text));
    const int textEnd = kPromptColumn + static_cast<int>(text.size()) - 1;
    if (!Shows(kPromptRow, kPromptColumn, text)) {
      FailAt("prompt shows", Text(kPromptRow, kPromptColumn, textEnd) + " for " + std::string(text));
    }
    const std::uint8_t attribute = Cell(kPromptColumn, kPromptRow).attribute;
    for (int column = kPromptColumn; column <= kPromptFieldRight; ++column) {
      const pc::DisplayCell cell = Cell(column, kPromptRow);
      if (column <= textEnd) {
        if (cell.attribute != attribute ||
            (attribute != kNormalAttribute && attribute != kPreselectedAttribute)) {
          FailAt("prompt text colours");
        }
      } else if (cell != pc::DisplayCell{kBlank, kNormalAttribute}) {
        FailAt("prompt field not blank after the text");
      }
    }
  }

  // The record of the glyph and code as they were at F2, with the comment if one was kept,
  // shown in the log window and appended to the file, which keeps everything before it.
  void CheckSave(const Step& step) {
    const bool accepted = (step.code >> 8) == kScanEnter;
    if (!accepted && !CommentText.Empty()) FailAt("comment kept after Esc");
    std::string expected = RecordValuesText(lastEditorState_);
    if (!CommentText.Empty()) expected += "{*" + CommentText.ToString() + "}";
    if (RecordLine.View() != expected) FailAt("record line", RecordLine.ToString());
    if (!WellFormedRecord(expected)) FailAt("malformed record", expected);
    expectedFile_ += expected + "\r\n";
    if (ReadLogFile() != expectedFile_) FailAt("brelv.out differs after a save", ReadLogFile());
    log_.Record(expected);
  }

  // The log window against its model.
  void CheckLogWindow() const {
    for (int i = 0; i < kLogRows; ++i) {
      const int row = kLogTop + i;
      if (!Shows(row, kLogLeft, log_.Row(i))) {
        FailAt("log window row", std::to_string(row) + ": " + Text(row, kLogLeft, kLogRight));
      }
      for (int column = kLogLeft; column <= kLogRight; ++column) {
        if (Cell(column, row).attribute != kNormalAttribute) FailAt("log window colours");
      }
    }
  }

  pc::DisplayScreen snapshot_{};
  EditorState lastEditorState_{};
  std::string expectedFile_;
  LogWindowModel log_;
  Checked checked_{};
  const Step* step_ = nullptr;
};

// The program on a stack of its own, as a coroutine of the fuzzer's thread. An input's keys are
// typed on that stack too: at each wait for a key the program's Idle hands the wait to the
// input's feeder, which checks what the key before did and types the next one, so the fuzzer's
// stack takes over again only once the input is done or the program has ended: two switches an
// input, each a register swap with no scheduler between (threads handing over through a
// condition variable cost more than a short input, and more still on a busy machine). The
// switches are announced to AddressSanitizer, which keeps each stack's bounds apart.
class ProgramRunner : public pc::Host {
 public:
  // At a wait for a key: true once it has typed the next key, false when the input is done.
  using Feeder = std::function<bool()>;

  ProgramRunner() : stack_(std::make_unique<char[]>(kStackSize)) {
    if (getcontext(&program_) != 0) fuzz::Fail("getcontext: %s", std::strerror(errno));
    program_.uc_stack.ss_sp = stack_.get();
    program_.uc_stack.ss_size = kStackSize;
    program_.uc_link = nullptr;
    makecontext(&program_, &ProgramRunner::Entry, 0);
    starting_ = this;
    SwitchToProgram();  // to its first wait for a key
    TakeStartState();
  }

  // On the program's stack: a run, and after its end, once told, a fresh start.
  void Idle(pc::IdleKind kind, std::chrono::milliseconds) override {
    if (kind == pc::IdleKind::kGlance) return;
    for (;;) {
      if (feeder_) {
        if (feeder_()) return;
        feeder_ = nullptr;
      }
      SwitchToFuzzer();
    }
  }

  // Feeds the program at its waits until the feeder is done; the exit code when the program
  // ended instead.
  std::optional<int> Run(Feeder feeder) {
    feeder_ = std::move(feeder);
    SwitchToProgram();
    feeder_ = nullptr;
    return ended_;
  }

  // After the program ended: starts it afresh, up to its first wait for a key.
  void Restart() {
    ended_.reset();
    SwitchToProgram();
  }

  // While the program waits for a key in the editor's loop: the machine and the program's
  // records as they were at its first wait, as a fresh start leaves them. These are all the
  // state the program keeps between keys outside the comment prompt.
  void ResetToStart() {
    pc::Machine& machine = pc::TheMachine();
    machine = start_.machine;
    machine.host = this;
    CursorColumn = start_.cursorColumn;
    CursorRow = start_.cursorRow;
    ActiveCode = start_.activeCode;
    QuitRequested = start_.quitRequested;
    LastKeyCode = start_.lastKeyCode;
    RandomSeed = start_.randomSeed;
    GlyphRows = start_.glyphRows;
    RecordLine = start_.recordLine;
    CommentText = start_.commentText;
    LogFile = start_.logFile;
    LockNoteShown = start_.lockNoteShown;
    ScreenSegment = start_.screenSegment;
    SavedCursorShape = start_.savedCursorShape;
  }

  const pc::DisplayScreen& FirstLook() const { return firstLook_; }

  // No font slot but slot 0's glyph rows is ever written: looked at once an input's keys are
  // typed, since a stray write stays. The whole font plane is compared with the start's in one
  // block, bar those rows.
  void CheckFontPlane() const {
    const pc::Plane& now = pc::TheMachine().vga.planes[pc::kFontPlane];
    const pc::Plane& start = start_.machine.vga.planes[pc::kFontPlane];
    constexpr std::size_t kFirst = pc::kGlyphHeight;
    if (SameBytes(now.data() + kFirst, start.data() + kFirst, now.size() - kFirst)) return;
    const auto differs = std::mismatch(now.begin() + kFirst, now.end(), start.begin() + kFirst);
    const auto at = static_cast<std::size_t>(differs.first - now.begin());
    fuzz::Fail("font plane changed at %zu (slot %zu)", at, at / pc::kFontSlotSize);
  }

 private:
  struct StartState {
    pc::Machine machine;
    std::uint8_t cursorColumn, cursorRow, activeCode;
    bool quitRequested;
    std::uint16_t lastKeyCode;
    std::uint32_t randomSeed;
    pc::Glyph glyphRows;
    ShortString recordLine, commentText;
    pc::TextFile logFile;
    bool lockNoteShown;
    std::uint16_t screenSegment, savedCursorShape;
  };

  // Deep enough for the program under the sanitizers' larger frames; on the heap, where
  // LeakSanitizer looks for pointers, unlike a mapping of its own.
  static constexpr std::size_t kStackSize = std::size_t{8} << 20;

  static void Entry() {
    ProgramRunner& runner = *starting_;
    __sanitizer_finish_switch_fiber(nullptr, &runner.fuzzerStack_, &runner.fuzzerStackSize_);
    runner.Main();
  }

  void Main() {
    for (;;) {
      pc::ResetMachine();
      pc::AttachHost(this);
      ended_ = RunProgram();
      SwitchToFuzzer();
    }
  }

  void SwitchToProgram() {
    void* fakeStack = nullptr;
    __sanitizer_start_switch_fiber(&fakeStack, stack_.get(), kStackSize);
    if (swapcontext(&fuzzer_, &program_) != 0) fuzz::Fail("swapcontext: %s", std::strerror(errno));
    __sanitizer_finish_switch_fiber(fakeStack, nullptr, nullptr);
  }

  void SwitchToFuzzer() {
    void* fakeStack = nullptr;
    __sanitizer_start_switch_fiber(&fakeStack, fuzzerStack_, fuzzerStackSize_);
    if (swapcontext(&program_, &fuzzer_) != 0) fuzz::Fail("swapcontext: %s", std::strerror(errno));
    __sanitizer_finish_switch_fiber(fakeStack, &fuzzerStack_, &fuzzerStackSize_);
  }

  void TakeStartState() {
    start_ = StartState{pc::TheMachine(), CursorColumn, CursorRow,     ActiveCode,
                        QuitRequested,    LastKeyCode,  RandomSeed,    GlyphRows,
                        RecordLine,       CommentText,  LogFile,       LockNoteShown,
                        ScreenSegment,    SavedCursorShape};
    firstLook_ = pc::ReadDisplayScreen();
    Checker::CheckOtherSlots();
  }

  static inline ProgramRunner* starting_ = nullptr;  // for Entry, which takes no argument
  std::unique_ptr<char[]> stack_;
  ucontext_t program_{}, fuzzer_{};
  const void* fuzzerStack_ = nullptr;  // the bounds of the fuzzer's stack, as the sanitizer
  std::size_t fuzzerStackSize_ = 0;    // last saw them
  Feeder feeder_;                      // types at its waits
  std::optional<int> ended_;           // the program ended with this code
  StartState start_{};
  pc::DisplayScreen firstLook_{};
};

// Turns the input into keys and types them one at a time, each checked once the program has
// handled it. Whether a key is typed in the comment prompt is followed as the keys go, on the
// program's stack: a key's effect on the prompt can hang on how full the field is.
class Script {
 public:
  explicit Script(fuzz::ByteReader& input) { Build(input); }

  // Types the keys into the program, which waits at its start. The program is left waiting
  // in the editor's loop, or started afresh after an input that ends it.
  void Run(ProgramRunner& program) {
    checker_.Start(program.FirstLook());
    const std::optional<int> ended = program.Run([this] { return TypeNext(); });
    if (!ended) {
      const Step end{count_, "end of the input", 0, false, false, false};
      checker_.CheckEverything(end);
      return;
    }
    if (!typed_ || !typed_->endsProgram || next_ != keyCount_) {
      fuzz::Fail("the program ended (exit code %d) before its last key", *ended);
    }
    const int expected = typed_->isBreak ? kBreakExit : kNormalExit;
    if (*ended != expected) fuzz::Fail("exit code %d, expected %d", *ended, expected);
    program.Restart();
  }

  const Checker& Results() const { return checker_; }

 private:
  struct Planned {
    const char* name;
    std::uint16_t code;
    std::uint8_t shiftFlags;
    bool isBreak;
  };

  // A key typed, as the checks after it see it.
  struct Typed {
    Step step;
    bool endsProgram;
    bool isBreak;
    bool mayEndPrompt;  // in a full field: ends the prompt only if the field takes the character
    std::string commentBefore;
  };

  static bool Printable(std::uint16_t code) { return (code & 0xFF) >= kFirstPrintable; }

  // Ctrl+Break confirmed by the next byte ends the input; the rest become keys.
  void Build(fuzz::ByteReader& input) {
    while (!input.Empty() && keyCount_ < kMaxKeys) {
      const std::uint8_t op = input.Byte();
      const std::uint8_t shiftFlags = static_cast<std::uint8_t>(op >> kShiftBitsShift);
      const std::size_t choice = (op & kChoiceMask) % kChoiceCount;
      if (choice == kBreakChoice) {
        if (input.Byte() != kBreakConfirmation) continue;
        keys_[keyCount_++] = Planned{"Break", 0, 0, true};
        return;
      }
      if (choice == kRawWordChoice) {
        keys_[keyCount_++] = Planned{"key", input.Word(), shiftFlags, false};
      } else if (choice == kCharacterChoice) {
        keys_[keyCount_++] = Planned{"character", input.Byte(), shiftFlags, false};
      } else {
        keys_[keyCount_++] = Planned{kKeys[choice].name, kKeys[choice].code, shiftFlags, false};
      }
    }
  }

  // On the program's stack, at its wait for a key: the checks of the key typed before, then
  // the next key; false once every key is typed and checked. Esc in the editor ends the
  // program: one in the middle of the input is left out, and one that is the input's last key
  // ends the run (after Esc closes an open prompt).
  bool TypeNext() {
    if (typed_) CheckTyped();
    while (next_ < keyCount_) {
      const Planned& key = keys_[next_++];
      if (key.isBreak) return Type(Typed{Step{count_ + 1, key.name, 0, false, false, false}, true, true, false, {}}, key);
      if (!inPrompt_ && (key.code >> 8) == kScanEsc) {
        if (next_ != keyCount_) continue;
        return Type(Typed{Step{count_ + 1, "Esc", kEscKey, false, false, false}, true, false, false, {}},
                    Planned{"Esc", kEscKey, 0, false});
      }
      return Type(Plan(key), key);
    }
    if (inPrompt_) {
      return Type(Typed{Step{count_ + 1, "Esc", kEscKey, false, true, false}, false, false, false, {}},
                  Planned{"Esc", kEscKey, 0, false});
    }
    return false;
  }

  // The prompt ends on a key with the scan code of Esc or Enter: one with a character from 20h
  // up types it first and ends the prompt only if the field takes it (never ";" or "}"; a full
  // field only when preselected or overwriting, which the checks tell by the prompt's end).
  Typed Plan(const Planned& key) const {
    const std::uint8_t scan = key.code >> 8;
    const std::uint8_t character = key.code & 0xFF;
    const bool endKey = inPrompt_ && (scan == kScanEsc || scan == kScanEnter);
    const bool refused = character == ';' || character == '}';
    const bool full = CommentText.Length() >= kMaxCommentLength;
    const bool ends = endKey && (!Printable(key.code) || (!refused && !full));
    const bool mayEnd = endKey && Printable(key.code) && !refused && full;
    const bool enters = !inPrompt_ && scan == kScanF2;
    const bool inPrompt = (inPrompt_ && !ends) || enters;
    return Typed{Step{count_ + 1, key.name, key.code, inPrompt, ends, enters}, false, false, mayEnd,
                 mayEnd ? CommentText.ToString() : std::string()};
  }

  bool Type(Typed typed, const Planned& key) {
    ++count_;
    if (key.isBreak) {
      pc::RequestBreak();
    } else {
      pc::QueueKeystroke(key.code, key.shiftFlags);
    }
    inPrompt_ = typed.step.inPrompt;
    typed_ = std::move(typed);
    return true;
  }

  void CheckTyped() {
    Typed& typed = *typed_;
    if (typed.endsProgram) fuzz::Fail("the program went on after its last key (%s)", typed.step.name);
    if (typed.mayEndPrompt && pc::ReadDisplayCursor().visible) {
      // Still in the prompt: the full field refused the character and kept its text.
      if (CommentText.View() != typed.commentBefore) {
        fuzz::Fail("after key %zu (%s, code %04X): the full field changed without ending: %s",
                   typed.step.index, typed.step.name, typed.step.code,
                   fuzz::Printable(CommentText.ToString()).c_str());
      }
    } else if (typed.mayEndPrompt) {
      typed.step.inPrompt = false;
      typed.step.endsPrompt = true;
    }
    inPrompt_ = typed.step.inPrompt;
    checker_.Check(typed.step);
  }

  std::array<Planned, kMaxKeys> keys_{};  // kept in place: an input allocates nothing for them
  std::size_t keyCount_ = 0;
  std::size_t next_ = 0;   // the next of keys_ to look at
  std::size_t count_ = 0;  // keys typed
  bool inPrompt_ = false;  // after the keys typed
  std::optional<Typed> typed_;
  Checker checker_;
};

std::filesystem::path workDirectory;

void RemoveWorkDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(workDirectory, ignored);
}

// A private directory for brelv.out, in memory when /dev/shm is there: saves synchronise the
// file to the disk, which is instant on a memory file system.
void MakeWorkDirectory() {
  std::string pattern = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
  pattern += "/runeloom-editor-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) fuzz::Fail("cannot make a temporary directory");
  workDirectory = pattern;
  std::atexit(RemoveWorkDirectory);
}

// The program saves into the current directory: each run works in the private one and goes
// back afterwards, so that libFuzzer's relative corpus and artifact paths keep their meaning.
// Both directories are held open for the session, so a change costs one call and no path.
class InWorkDirectory {
 public:
  InWorkDirectory() { ChangeTo(Held().work); }
  ~InWorkDirectory() { ChangeTo(Held().starting); }
  InWorkDirectory(const InWorkDirectory&) = delete;
  InWorkDirectory& operator=(const InWorkDirectory&) = delete;

 private:
  struct Directories {
    int starting, work;
  };
  // Opened at the first input, while the starting directory is still the current one.
  static const Directories& Held() {
    static const Directories directories{OpenDirectory("."), OpenDirectory(workDirectory.c_str())};
    return directories;
  }
  static int OpenDirectory(const char* path) {
    const int fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fuzz::Fail("cannot open the directory %s: %s", path, std::strerror(errno));
    return fd;
  }
  static void ChangeTo(int directory) {
    if (fchdir(directory) != 0) fuzz::Fail("cannot change directory: %s", std::strerror(errno));
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  MakeWorkDirectory();
  // A failed check aborts inside the private directory: crash files go to the starting one
  // unless the command line says otherwise.
  static std::vector<char*> arguments(*argv, *argv + *argc);
  static std::string artifactPrefix =
      "-artifact_prefix=" + std::filesystem::current_path().string() + "/";
  const bool given = std::any_of(arguments.begin(), arguments.end(), [](const char* argument) {
    return std::string_view(argument).starts_with("-artifact_prefix=");
  });
  if (!given) {
    arguments.push_back(artifactPrefix.data());
    *argc = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    *argv = arguments.data();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Started once, at the first input, and never stopped: it waits for the next key.
  static ProgramRunner& program = *new ProgramRunner;
  const InWorkDirectory inWorkDirectory;
  if (unlink("brelv.out") != 0 && errno != ENOENT) fuzz::Fail("cannot remove brelv.out: %s", std::strerror(errno));
  program.ResetToStart();
  fuzz::ByteReader input(data, size);
  Script script(input);
  script.Run(program);
  program.CheckFontPlane();
  const std::string& file = ReadLogFile();
  CheckLogFileLines(file);
  if (file != script.Results().ExpectedFile()) fuzz::Fail("brelv.out differs at the end");
  return 0;
}
