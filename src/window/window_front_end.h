// The SDL2 window front end: the emulated text screen drawn pixel for pixel from the font
// plane, as a VGA draws text mode 3, and the keyboard fed to the machine.
#pragma once

#include <string>

namespace window {

struct WindowOptions {
  int scale = 0;  // whole-pixel scale; 0: the largest that fits the screen, at most 3
};

// Whether a graphical display is there to open a window on: DISPLAY or WAYLAND_DISPLAY set.
// When not, why tells the reason. (Without one, SDL could take over a text console through
// another video driver.) Whether the window really opens shows when RunInWindow tries.
bool DisplayAvailable(std::string& why);

// Runs the program in a window titled "Brelvo v1.1: Runeloom" and returns its exit code; -1 with
// error set when no window could be opened. The machine must have been reset. Closing the window
// ends the program with exit code 0.
int RunInWindow(const WindowOptions& options, std::string& error);

}  // namespace window
