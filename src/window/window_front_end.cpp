#include "window/window_front_end.h"

#include <cstdio>
#include <cstdlib>

#include "editor/program.h"
#include "pc/cp437.h"
#include "pc/display.h"
#include "pc/machine.h"
#include "window/window_host.h"

namespace window {
namespace {

constexpr int kBreakExitCode = 255;

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

// The row the program printed last: the one above the cursor, since every console line ends
// with CR LF. Trailing blanks are dropped.
std::string LastPrintedLine() {
  const pc::DisplayCursor cursor = pc::ReadDisplayCursor();
  const int row = cursor.row > 0 ? cursor.row - 1 : 0;
  std::string line;
  for (int column = 0; column < pc::kDisplayColumns; ++column)
    line += pc::Cp437ToAscii(pc::ReadDisplayCell(column, row).character);
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

}  // namespace

bool DisplayAvailable(std::string& why) {
  if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY")) return true;
  why = "no graphical display: neither DISPLAY nor WAYLAND_DISPLAY is set";
  return false;
}

int RunInWindow(const WindowOptions& options, std::string& error) {
  VideoSubsystem video;
  if (!video.Started()) {
    error = video.Error();
    return -1;
  }
  const std::unique_ptr<WindowHost> host = WindowHost::Open(options.scale, error);
  if (!host) return -1;
  int exitCode;
  {
    pc::ScopedHost attached(*host);
    host->Refresh();
    exitCode = RunProgram();
  }
  // The window closes with the program, so a fatal error's report, which the program printed
  // on its screen, is repeated where the user can still read it.
  if (exitCode != 0 && exitCode != kBreakExitCode)
    std::fprintf(stderr, "%s\n", LastPrintedLine().c_str());
  return exitCode;
}

}  // namespace window
