// The end of the program: an exit code, carried out of every procedure to main (or to a test)
// as an exception, so that the front end can restore the terminal on the way out.
#pragma once

namespace pc {

struct ProgramEnded {
  int exitCode;
};

[[noreturn]] void EndProgram(int exitCode);

}  // namespace pc
