// The SDL2 window front end: the emulated text screen drawn pixel for pixel from the font
// plane, as a VGA draws text mode 3, and the keyboard fed to the machine.
#pragma once

#include <string>

#include "window/window_host.h"

namespace window {

// Runs the program in a window titled "Brelvo v1.1: Runeloom" and returns its exit code; -1 with
// error set when no window could be opened. The machine must have been reset. Closing the window
// ends the program with exit code 0. When the scale asked for does not fit the display, a note
// on stderr says which one is used.
int RunInWindow(const WindowSettings& settings, std::string& error);

}  // namespace window
