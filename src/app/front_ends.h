// The front ends built into this program, ready for RunOnChosenFrontEnd.
#pragma once

#include "app/command_line.h"
#include "app/front_end_choice.h"
#include "pc/font_file.h"

namespace app {

// standardFont: the font the machine was reset with; nothing for the built-in one.
FrontEnds BuiltInFrontEnds(const CommandLine& commandLine, const pc::FontBitmap* standardFont);

}  // namespace app
