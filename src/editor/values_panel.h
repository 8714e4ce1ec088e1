// The values panel: every glyph row's value in hexadecimal and decimal beside the grid, and the
// active code's value beside "Active char:".
#pragma once

#include <cstdint>

#include "common/short_string.h"

// "FF h   255 d": 12 characters for any byte.
ShortString ValueLine(std::uint8_t value);
void ShowRowValues();
void ShowActiveCode(std::uint8_t code);
