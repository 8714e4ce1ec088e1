#include "app/window_module_loader.h"

#include <cstdlib>

#include "app/module_loader.h"

namespace app {
namespace {

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

RuneloomWindowEntry Load(std::string& why) {
  constexpr ModuleRequest kRequest{kWindowModuleFile, kWindowModuleEntry, "the window module",
                                   "the window front end is not installed"};
  return reinterpret_cast<RuneloomWindowEntry>(LoadModuleEntry(kRequest, why));
}

}  // namespace

bool DisplayAvailable(std::string& why) {
  if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY")) return true;
  why = "no graphical display: neither DISPLAY nor WAYLAND_DISPLAY is set";
  return false;
}

// The module stays loaded for the rest of the run: SDL and the windowing libraries it brings
// may leave exit handlers behind.
RuneloomWindowEntry LoadWindowModule(std::string& why) {
  static std::string firstWhy;
  static const RuneloomWindowEntry entry = Load(firstWhy);
  if (!entry) why = firstWhy;
  return entry;
}

}  // namespace app
