// A function of a shared library that is loaded the first time one of its functions is asked
// for, not at every start: for the stand-ins that forward to such a library
// (unwinder_on_demand.cpp, zlib_on_demand.cpp).
#pragma once

namespace app {

// The function called name in the library of that soname, which is loaded (privately, every
// symbol bound) if it is not yet; nullptr when either cannot be found, dlerror() saying why.
void* FunctionOnDemand(const char* soname, const char* name);

template <typename Function>
Function* FunctionOnDemand(const char* soname, const char* name) {
  return reinterpret_cast<Function*>(FunctionOnDemand(soname, name));
}

}  // namespace app
