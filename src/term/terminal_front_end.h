// The terminal front end: the emulated 80 x 25 text screen shown in the user's terminal through
// ncurses, and the terminal's keys fed to the machine's keyboard.
#pragma once

#include <string>

#include "pc/font_file.h"

namespace terminal {

struct TerminalOptions {
  // The adapter's standard font as the machine was reset with; nothing: the built-in one.
  // Cells whose glyph differs from it are shown as the nearest standard character.
  const pc::FontBitmap* standardFont = nullptr;
  // The mouse on the edit grid and its wheel; off, the terminal keeps its own use of the mouse
  // (selecting text).
  bool mouse = true;
  // The preview cells as characters even where the terminal can draw pictures.
  bool textPreview = false;
};

// Whether standard input and output are both a terminal; when not, why tells so.
bool TerminalAvailable(std::string& why);

// Runs the program in this terminal and returns its exit code; -1 with error set when the
// terminal cannot be used. The machine must have been reset. On the way out the terminal is
// restored and what the program printed last is left on it.
int RunInTerminal(const TerminalOptions& options, std::string& error);

}  // namespace terminal
