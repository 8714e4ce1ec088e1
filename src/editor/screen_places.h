// The places of what the editor draws on its screen, and its colours, named once for the editor,
// the tests and the mouse translation, which reads the grid from the screen cells. Constants
// only, in a target of their own (runeloom_screen_places), so that reading the layout does not
// link the editor.
#pragma once

#include <cstdint>

#include "pc/text_mode.h"
#include "pc/text_palette.h"

// Screen places, 1-based as the console counts.
namespace layout {

inline constexpr std::uint8_t kScreenColumns = pc::kTextColumns, kScreenRows = pc::kTextRows;
inline constexpr std::uint8_t kTitleRow = 1, kTitleColumn = 2;

// The edit grid inside the Edit frame: pixel (c, r) covers columns 2c and 2c + 1 of screen row
// r + 2.
inline constexpr std::uint8_t kGridLeft = 2, kGridTop = 3, kGridRight = 17, kGridBottom = 18;
// The grid cursor's mark on both cells of its pixel: code page 437's small filled square.
inline constexpr std::uint8_t kGridCursorMark = 0xFE;

// The values panel: each glyph row's value on the grid row's line, in the Values frame.
inline constexpr std::uint8_t kRowValuesLeft = 20, kRowValuesRight = 31;
inline constexpr std::uint8_t kFirstRowValuesRow = kGridTop;

// The labels below the Help frame, and what stands after them: the active code's value after
// "Active char:", the comment prompt after "Message: ".
inline constexpr std::uint8_t kLabelColumn = 36;
inline constexpr std::uint8_t kActiveCodeRow = 17, kActiveCodeLeft = 49, kActiveCodeRight = 60;
inline constexpr std::uint8_t kPromptRow = 18, kPromptColumn = 45, kPromptWidth = 20;
// Blanked after the prompt: columns 45..73 of the prompt's row.
inline constexpr std::uint8_t kPromptClearWidth = 29;

// The log window: the inside of the log frame, whose top and bottom lines are the rows around.
inline constexpr std::uint8_t kLogLeft = 2, kLogTop = 21, kLogRight = 79, kLogBottom = 24;
inline constexpr std::uint8_t kLogWidth = kLogRight - kLogLeft + 1;
inline constexpr std::uint8_t kLogRows = kLogBottom - kLogTop + 1;

}  // namespace layout

// The colours the editor draws in.
namespace colour {
inline constexpr std::uint8_t kBlack = pc::vga_colour::kBlack,
                              kLightGrey = pc::vga_colour::kLightGrey,
                              kWhite = pc::vga_colour::kWhite;
}
