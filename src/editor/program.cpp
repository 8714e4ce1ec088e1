/*
 * Runs set-up, the editor and the sign-off; the exit code comes back as a caught pc::ProgramEnded,
 * which RunProgram returns.
 */
#include "editor/program.h"

#include "console/console.h"
#include "editor/editor_loop.h"
#include "pc/dos_console.h"
#include "pc/program_end.h"

namespace {
constexpr int kNormalExit = 0;
}

int RunProgram() {
  try {
    pc::ConsoleStart();
    InitConsole();
    RandomSeed = 0;
    RunEditor();
    ShowSignOff();
    pc::EndProgram(kNormalExit);
  } catch (const pc::ProgramEnded& end) {
    return end.exitCode;
  }
}
