// runeloom: the editor on the stand-in PC, shown in a window or in the terminal.
#include <clocale>
#include <string_view>
#include <vector>

#include "app/run.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  return app::RunRuneloom(arguments);
}
