#include "app/window_module_loader.h"

#include <dlfcn.h>

#include <cstdlib>
#include <system_error>

namespace app {
namespace {

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

std::filesystem::path ExecutableDir() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self.parent_path();
}

std::string LastLoaderError() {
  const char* error = dlerror();
  return error ? error : "unknown error";
}

RuneloomWindowEntry Load(std::string& why) {
  const std::filesystem::path dir = ExecutableDir();
  if (dir.empty()) {
    why = "the window module cannot be found: the executable's folder is unknown";
    return nullptr;
  }
  const std::vector<std::filesystem::path> candidates = WindowModuleCandidates(dir);
  for (const std::filesystem::path& path : candidates) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) continue;
    // Every symbol bound now, so that a module that does not fit this program fails here, with
    // the loader's reason, and never halfway through a run.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      why = "the window module cannot be loaded: " + LastLoaderError();
      return nullptr;
    }
    void* entry = dlsym(module, kWindowModuleEntry);
    if (!entry) {
      why =
          "the window module " + path.string() + " does not fit this program: " + LastLoaderError();
      dlclose(module);
      return nullptr;
    }
    return reinterpret_cast<RuneloomWindowEntry>(entry);
  }
  why = std::string("the window front end is not installed: no ") + kWindowModuleFile + " in " +
        candidates.front().parent_path().string() + " or " +
        candidates.back().parent_path().string();
  return nullptr;
}

}  // namespace

bool DisplayAvailable(std::string& why) {
  if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY")) return true;
  why = "no graphical display: neither DISPLAY nor WAYLAND_DISPLAY is set";
  return false;
}

std::vector<std::filesystem::path> WindowModuleCandidates(
    const std::filesystem::path& executableDir) {
  return {executableDir / kWindowModuleFile,
          (executableDir / ".." / "lib" / "runeloom" / "modules" / kWindowModuleFile)
              .lexically_normal()};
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
