// The SDL2 window front end: the emulated text screen drawn pixel for pixel from the font
// plane, as a VGA draws text mode 3, and the keyboard fed to the machine.
#pragma once

#include <string>

namespace window {

struct WindowOptions {
  int scale = 0;  // whole-pixel scale; 0: the largest that fits the screen, at most 3
};

// Whether a window can be opened: DISPLAY or WAYLAND_DISPLAY set and SDL's video starts.
// When not, why tells the reason.
bool WindowAvailable(std::string& why);

// Runs the program in a window and returns its exit code; -1 with error set when no window
// could be opened. The machine must have been reset.
int RunInWindow(const WindowOptions& options, std::string& error);

}  // namespace window
