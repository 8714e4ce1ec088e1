#include "app/library_on_demand.h"

#include <dlfcn.h>

namespace app {

// Loading a library that is loaded already only counts one more user of it.
void* FunctionOnDemand(const char* soname, const char* name) {
  void* const library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  return library == nullptr ? nullptr : dlsym(library, name);
}

}  // namespace app
