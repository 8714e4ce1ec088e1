/*
 * Draws the editor's fixed screen in text mode 3: title bar, box frames, labels and the preview
 * cells. Frames live in tables of UTF-8 rows, each written on every screen row of its range after
 * LayoutText turns box-drawing pieces into code page 437 bytes. The preview step must run after
 * the frame rows, which leave "Q" placeholders in those cells, and swaps them for character 0, the
 * slot the editor keeps its glyph in.
 */
#include "editor/screen_layout.h"

#include <array>
#include <cstdint>
#include <span>

#include "common/program_texts.h"
#include "console/console.h"

namespace {

using namespace layout;
using namespace colour;

struct BoxPiece {
  std::string_view utf8;
  std::uint8_t cp437;
};

// A box character missing here would not be converted: its UTF-8 bytes would be written one by
// one.
constexpr auto kBoxPieces = std::to_array<BoxPiece>({
    /* 0 */ {"═", 0xCD},
    /* 1 */ {"║", 0xBA},
    /* 2 */ {"╔", 0xC9},
    /* 3 */ {"╗", 0xBB},
    /* 4 */ {"╚", 0xC8},
    /* 5 */ {"╝", 0xBC},
    /* 6 */ {"╦", 0xCB},
    /* 7 */ {"╩", 0xCA},
});
static_assert(kBoxPieces.size() == 8);

// Rows firstRow through lastRow, inclusive, all get the same text at the same column.
struct LayoutRow {
  std::uint8_t firstRow, lastRow;
  std::uint8_t column;  // 100 and above: written straight into the cells
  std::string_view text;
};

// The Edit and Values boxes, then the Test and Functions boxes.
// clang-format off
constexpr auto kFrameRows = std::to_array<LayoutRow>({
    /*  0 */ { 2,  2,   1, "╔═[ Edit ]═══════╦═[ Values ]═══╗"},
    /*  1 */ {19, 19,   1, "╚════════════════╩══════════════╝"},
    /*  2 */ {layout::kGridTop, layout::kGridBottom,
                      1, "║                ║              ║"},
    /*  3 */ { 2,  2,  36, "╔═[ Test ]═══════╗  ╔══[ Functions ]════════╗"},
    /*  4 */ { 3,  3,  36, "║                ║  ║                       ║"},
    /*  5 */ { 4,  4,  36, "║    Q      Q    ║  ║  F1 - Random fill     ║"},
    /*  6 */ { 5,  5,  36, "║                ║  ║  F2 - Save char       ║"},
    /*  7 */ { 6,  6,  36, "║  QQQQQ  QQQQQ  ║  ║  F3 - Load active ch. ║"},
    /*  8 */ { 7,  7,  36, "║  QQQQQ  QQQQQ  ║  ║  F5 - Clear all       ║"},
    /*  9 */ { 8,  8,  36, "║  QQQQQ  QQQQQ  ║  ║  F6 - Clear row       ║"},
    /* 10 */ { 9,  9,  36, "║                ║  ║                       ║"},
    /* 11 */ {10, 10,  36, "╚════════════════╝  ╚═══════════════════════╝"},
});
// clang-format on
static_assert(kFrameRows.size() == 12);

// The Help box, the labels, and the log frame. Row 25 goes straight into the cells: through
// the console its last character would scroll the whole screen.
// clang-format off
constexpr auto kHelpAndLogRows = std::to_array<LayoutRow>({
    /*  0 */ {11, 11,  36, "╔═[ Help ]══════════════════════════════════╗"},
    /*  1 */ {12, 12,  36, "║  Corsor keys - moves pointer              ║"},
    /*  2 */ {13, 13,  36, "║  Spacebar    - pixel on/off               ║"},
    /*  3 */ {14, 14,  36, "║  - +         - change active char         ║"},
    /*  4 */ {15, 15,  36, "║  < >         - change act. ch. (auto load)║"},
    /*  5 */ {16, 16,  36, "╚═══════════════════════════════════════════╝"},
    /*  6 */ {kActiveCodeRow, kActiveCodeRow, kLabelColumn, "Active char:"},
    /*  7 */ {kPromptRow, kPromptRow, kLabelColumn, "Message: "},
    /*  8 */ {kLogTop - 1, kLogTop - 1,   1, "╔═[ BRELV.OUT ]════════════════════════════════════════════════════════════════╗"},
    /*  9 */ {kLogTop, kLogBottom,   1, "║                                                                              ║"},
    /* 10 */ {kLogBottom + 1, kLogBottom + 1, 101, "╚══════════════════════════════════════════════════════════════════════════════╝"},
});
// clang-format on
static_assert(kHelpAndLogRows.size() == 11);

struct PreviewCells {
  std::uint8_t left, top, right, bottom;
};

// The cells that hold "Q" in the frame texts: the single cells and blocks of both groups.
constexpr auto kPreviewCells = std::to_array<PreviewCells>({
    /* 0 */ {41, 4, 41, 4},
    /* 1 */ {48, 4, 48, 4},
    /* 2 */ {39, 6, 43, 8},
    /* 3 */ {46, 6, 50, 8},
});
static_assert(kPreviewCells.size() == 4);

// The left group's 5 x 5 square shows the glyph black on light grey.
constexpr PreviewCells kLeftPreviewSquare{39, 4, 43, 8};

// Character code 0, the slot the editor writes its rows into, so the preview cells show the glyph
// being edited.
constexpr std::uint8_t kScratchCharacter = 0;

void WriteLayoutRows(std::span<const LayoutRow> rows) {
  for (const LayoutRow& row : rows) {
    const ShortString text = LayoutText(row.text);
    for (std::uint8_t r = row.firstRow; r <= row.lastRow; ++r) WriteAt(row.column, r, text);
  }
}

void DrawTitleBar() {
  SetTextColors(kWhite, kLightGrey);
  // Spaces across all columns paint the whole title row in the title colours.
  for (std::uint8_t column = 1; column <= kScreenColumns; ++column) WriteAt(column, kTitleRow, " ");
  WriteAt(kTitleColumn, kTitleRow, TitleText());
}

void PlacePreviewArea() {
  for (const PreviewCells& cells : kPreviewCells) {
    FillRectChar(cells.left, cells.top, cells.right, cells.bottom, kScratchCharacter);
  }
  // The left square spans the single cell at (41, 4) and the block at rows 6 to 8, so that whole
  // group is coloured; the right group is not recoloured.
  const PreviewCells& square = kLeftPreviewSquare;
  FillRectForeground(square.left, square.top, square.right, square.bottom, kBlack);
  FillRectBackground(square.left, square.top, square.right, square.bottom, kLightGrey);
}

}  // namespace

// Walks the text one character at a time: a non-ASCII lead is matched against the box pieces and
// replaced by its single byte, so "╔═[" becomes C9h CDh '['. A sequence matching no piece is
// copied byte by byte.
ShortString LayoutText(std::string_view utf8) {
  ShortString text;
  while (!utf8.empty()) {
    char byte = utf8.front();
    std::size_t length = 1;
    // Every box piece is a multi-byte UTF-8 sequence: a plain ASCII byte is itself.
    const bool ascii = static_cast<unsigned char>(byte) < 0x80;
    // An empty span skips the search for plain ASCII bytes.
    for (const BoxPiece& piece : ascii ? std::span<const BoxPiece>() : kBoxPieces) {
      if (utf8.starts_with(piece.utf8)) {
        byte = static_cast<char>(piece.cp437);
        length = piece.utf8.size();
        break;
      }
    }
    text.Append(byte);
    utf8.remove_prefix(length);
  }
  return text;
}

ShortString TitleText() { return ShortString(kTitle); }

void DrawScreen() {
  // The mode set reloads the standard font, so slot 0 shows the standard glyph until the editor
  // writes its scratch slot again.
  SetTextMode3();
  SetTextColors(kLightGrey, kBlack);
  ClearScreen();
  HideCursor();
  DrawTitleBar();
  // DrawTitleBar leaves white on light grey set, so the frames need light grey on black again.
  SetTextColors(kLightGrey, kBlack);
  WriteLayoutRows(kFrameRows);
  PlacePreviewArea();
  WriteLayoutRows(kHelpAndLogRows);
}
