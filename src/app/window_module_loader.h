// Finding and loading the window front end's module (src/window/window_module.h), and whether
// a graphical display is there to try it on. Nothing here loads SDL before a window is chosen.
#pragma once

#include <string>

#include "window/window_module.h"

namespace app {

// Whether a graphical display is there to open a window on: DISPLAY or WAYLAND_DISPLAY set.
// When not, why tells the reason. (Without one, SDL could take over a text console through
// another video driver.) Whether the window really opens shows when it is tried.
bool DisplayAvailable(std::string& why);

// Loads the module once and returns its entry point; nothing, with why set, when it is not
// installed or cannot be loaded.
RuneloomWindowEntry LoadWindowModule(std::string& why);

}  // namespace app
