// The program's own texts: the sign-off it prints as it ends, and its title bar. They belong to
// the program, as it was written, not to the package: a release of the package (its version
// is in common/version.h, for --version) leaves them as they are.
#pragma once

#include <string_view>

inline constexpr std::string_view kSignOff = "Brelvo v1.1";
inline constexpr std::string_view kTitle = "Brelvo v1.1: Runeloom";
static_assert(kTitle.starts_with(kSignOff));
