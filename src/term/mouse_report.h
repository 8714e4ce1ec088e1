// The mouse reports of xterm's SGR form (mode 1006), as the terminal sends them after "CSI <":
// "button ; column ; row" and "M" for a press or motion, "m" for a release. Pure, so it is
// tested without a terminal.
#pragma once

#include <optional>
#include <string_view>

#include "mouse/mouse_keys.h"

namespace terminal {

// The report's parameters and final character as the event of the first button or the wheel,
// at the terminal's cell, 0-based; nothing for other buttons, motion without the first button,
// or a report that is not well formed.
std::optional<mouse::Event> SgrMouseEvent(std::string_view parameters, char final);

// Whether a character may still belong to a report's parameters; the report ends at "M" or "m".
bool SgrMouseParameter(char32_t character);
bool SgrMouseFinal(char32_t character);

}  // namespace terminal
