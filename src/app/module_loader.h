// Finding and loading the program's modules: shared objects that hold what only some runs need,
// with the libraries it brings, so that a run that does not need them never maps them. Each
// module has one entry point with C linkage, looked up by a name that carries the version of its
// interface.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// Where a module is looked for, in order: beside the executable (the build folder), then in
// ../lib/runeloom/modules from it (an installed program: bin/runeloom, lib/runeloom/modules/).
std::vector<std::filesystem::path> ModuleCandidates(const std::filesystem::path& executableDir,
                                                    std::string_view file);

struct ModuleRequest {
  const char* file;          // "runeloom-window.so"
  const char* entry;         // the entry point's name
  std::string_view what;     // "the window module", for messages
  std::string_view missing;  // what a missing module means: "the window front end is not installed"
};

// Loads the module and returns its entry point; nothing, with why set, when it is not installed
// or cannot be loaded, or does not fit this program.
void* LoadModuleEntry(const ModuleRequest& request, std::string& why);

}  // namespace app
