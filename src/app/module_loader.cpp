/*
 * Finds a module file beside the executable or in its installed lib folder. It loads the module's
 * entry point with dlopen and dlsym, and turns each failure into a message in why. The first
 * candidate that exists is the only one tried: if it fails to load, the next path is not tried.
 */
#include "app/module_loader.h"

#include <dlfcn.h>

#include <system_error>

namespace app {
namespace {

std::filesystem::path ExecutableDir() {
  std::error_code error;
  // /proc/self/exe names the running binary wherever it was started from. When it cannot be read,
  // the empty path makes LoadModuleEntry give up.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path() : self.parent_path();
}

std::string LastLoaderError() {
  const char* error = dlerror();
  // dlerror returns null when no error is recorded, so a fixed text keeps the message whole.
  return error ? error : "unknown error";
}

}  // namespace

std::vector<std::filesystem::path> ModuleCandidates(const std::filesystem::path& executableDir,
                                                    std::string_view file) {
  // For /opt/x/bin and runeloom-window.so this gives /opt/x/bin/runeloom-window.so, then
  // /opt/x/lib/runeloom/modules/runeloom-window.so, with lexically_normal removing the "..".
  return {executableDir / file,
          (executableDir / ".." / "lib" / "runeloom" / "modules" / file).lexically_normal()};
}

void* LoadModuleEntry(const ModuleRequest& request, std::string& why) {
  const std::string what(request.what);
  const std::filesystem::path dir = ExecutableDir();
  if (dir.empty()) {
    why = what + " cannot be found: the executable's folder is unknown";
    return nullptr;
  }
  const std::vector<std::filesystem::path> candidates = ModuleCandidates(dir, request.file);
  for (const std::filesystem::path& path : candidates) {
    std::error_code error;
    // An error from exists is treated like absence, and the search moves on to the next candidate.
    if (!std::filesystem::exists(path, error)) continue;
    // Every symbol bound now, so that a module that does not fit this program fails here, with
    // the loader's reason, and never halfway through a run.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      why = what + " cannot be loaded: " + LastLoaderError();
      return nullptr;
    }
    void* entry = dlsym(module, request.entry);
    if (!entry) {
      why = what + " " + path.string() + " does not fit this program: " + LastLoaderError();
      // The module that lacks the entry is closed. A module whose entry is found stays open for
      // the rest of the run.
      dlclose(module);
      return nullptr;
    }
    return entry;
  }
  // Reached only when no candidate exists; the message names both folders that were searched.
  why = std::string(request.missing) + ": no " + request.file + " in " +
        candidates.front().parent_path().string() + " or " +
        candidates.back().parent_path().string();
  return nullptr;
}

}  // namespace app
