// The editor's static screen: title bar, frames with captions, key lists, labels, and the
// preview area whose cells hold character 0, the glyph being edited.
#pragma once

#include <string_view>

#include "common/short_string.h"

// The layout's texts are written here in UTF-8; the screen takes code page 437. Only the
// characters the layout uses are known: ASCII and the double-line box pieces.
ShortString LayoutText(std::string_view utf8);
void DrawScreen();
