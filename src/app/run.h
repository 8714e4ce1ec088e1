// The whole run of runeloom from its command line: the options, the adapter's standard font,
// the front end that shows the machine, and the exit code.
#pragma once

#include <span>
#include <string_view>

namespace app {

inline constexpr int kUsageError = 2;      // bad command line, unusable font, nothing to show on
inline constexpr int kOutputError = 1;     // --help or --version could not be written
inline constexpr int kInternalError = 70;  // an error in the program itself (sysexits' EX_SOFTWARE)

// The arguments after the program name; returns the exit code.
int RunRuneloom(std::span<const std::string_view> arguments);

}  // namespace app
