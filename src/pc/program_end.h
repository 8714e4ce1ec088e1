// The end of the program: an exit code, carried out of every procedure to main (or to a test)
// as an exception, so that the front end can restore the terminal on the way out.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace pc {

struct ProgramEnded {
  int exitCode;
};

[[noreturn]] void EndProgram(int exitCode);

// The run time's fatal-error report through the console at the cursor, "Runtime error 101 at
// 0000:0000.", then the end of the program with that code as exit code.
[[noreturn]] void EndWithRuntimeError(std::uint16_t code, std::uint16_t segment,
                                      std::uint16_t offset);
std::string RuntimeErrorText(std::uint16_t code, std::uint16_t segment, std::uint16_t offset);

}  // namespace pc
