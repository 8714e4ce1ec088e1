// runeloom-font: the editor's saved glyphs as a font for the console, X11, GTK terminals, web
// pages, DOS or firmware.
#include <csignal>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string_view>
#include <vector>

#include "fontbuild/font_tool.h"

int main(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  // A reader gone (runeloom-font --help | head -1) is a failed write, reported by exit code,
  // not a signal.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    return fontbuild::RunFontTool(arguments, stdin, std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "runeloom-font: " << e.what() << "\n";
    return fontbuild::kExitUsage;
  }
}
