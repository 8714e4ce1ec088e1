#include "editor/program.h"

#include "console/console.h"
#include "pc/dos_console.h"
#include "pc/program_end.h"

int RunProgram() {
  try {
    pc::ConsoleStart();
    InitConsole();
    // The editor loop and the sign-off follow here.
    pc::EndProgram(0);
  } catch (const pc::ProgramEnded& end) {
    return end.exitCode;
  }
}
