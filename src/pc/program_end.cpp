#include "pc/program_end.h"

#include <cstdio>

#include "pc/dos_console.h"

namespace pc {

void EndProgram(int exitCode) { throw ProgramEnded{exitCode}; }

std::string RuntimeErrorText(std::uint16_t code, std::uint16_t segment, std::uint16_t offset) {
  char text[48];
  std::snprintf(text, sizeof text, "Runtime error %03u at %04X:%04X.", code % 1000u, segment,
                offset);
  return text;
}

void EndWithRuntimeError(std::uint16_t code, std::uint16_t segment, std::uint16_t offset) {
  ConsoleWrite(RuntimeErrorText(code, segment, offset));
  ConsoleWriteLineEnd();
  EndProgram(code);
}

}  // namespace pc
