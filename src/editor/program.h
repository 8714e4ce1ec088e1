// The program itself, on the machine the platform provides: console set-up, InitConsole, the
// editor loop, the sign-off, and the end with an exit code.
#pragma once

// Runs the program to its end and returns its exit code: 0 after Esc, 255 after Ctrl+Break.
// The machine must be reset and a host attached.
int RunProgram();
