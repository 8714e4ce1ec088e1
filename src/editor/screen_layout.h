// The editor's static screen: title bar, frames with captions, key lists, labels, and the
// preview area whose cells hold character 0, the glyph being edited. The places of what the
// editor draws into that screen, and its colours, are named in editor/screen_places.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/short_string.h"
#include "editor/screen_places.h"

// The layout's texts are written here in UTF-8; the screen takes code page 437. Only the
// characters the layout uses are known: ASCII and the double-line box pieces.
ShortString LayoutText(std::string_view utf8);
// The title bar's text, "Brelvo v1.1: Runeloom": the sign-off and the program's name.
ShortString TitleText();
void DrawScreen();
