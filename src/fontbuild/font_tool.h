// runeloom-font: builds a font from the editor's saved glyphs, over a base font, in one of the
// formats of font_writers.h.
#pragma once

#include <cstdio>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace fontbuild {

inline constexpr int kExitOk = 0;
inline constexpr int kExitInvalidRecords = 1;  // under --strict
inline constexpr int kExitTextUnwritten = 1;   // the help, version or summary could not be written
inline constexpr int kExitUsage = 2;  // bad command line, unreadable input, unwritable output

// Runs the program with the arguments after its name; "-" among the records reads input.
// --help, --version and "-o -" go to out, everything else to err.
int RunFontTool(std::span<const std::string_view> arguments, std::FILE* input, std::ostream& out,
                std::ostream& err);

std::string FontToolUsage();
std::string FontToolHelp();

}  // namespace fontbuild
