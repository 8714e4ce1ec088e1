#include "pc/program_end.h"

namespace pc {

// Ends the program by throwing ProgramEnded, which carries the exit code.
void EndProgram(int exitCode) { throw ProgramEnded{exitCode}; }

}  // namespace pc
