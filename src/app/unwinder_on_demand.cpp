// GCC's unwinder for runeloom, loaded when the first exception is thrown (the program's end is
// one): libgcc_s.so.1, as any C++ program uses, but not mapped at start. Loading it there, with
// its own start-up (it asks the processor for its features, which a virtual machine answers
// slowly), took 0.15 ms of the terminal's first screen. These definitions stand in for the
// unwinder's entry points that the program and its C++ library call, and forward to the shared
// unwinder; a module that brings libstdc++ (the window's) binds to that same library, so that
// one unwinder unwinds every frame when an exception crosses from one to the other (the static
// libgcc_eh's own copy aborted there). They are hidden: nothing loaded later binds to them.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

#include "app/library_on_demand.h"

// Hidden: unwind.h gives its declarations default visibility unless told that they are the
// unwinder's own, hidden, as libgcc's static library has them.
#pragma GCC visibility push(hidden)
#define HIDE_EXPORTS 1
#include <unwind.h>
#undef HIDE_EXPORTS
#pragma GCC visibility pop

namespace {

// The soname of GCC's shared runtime library (Debian's libgcc-s1).
constexpr char kUnwinderLibrary[] = "libgcc_s.so.1";

// Nothing can be thrown without the unwinder: a missing one ends the program, as a C++ program
// whose libgcc_s cannot be loaded ends before it starts.
template <typename Function>
Function* InUnwinder(const char* name) {
  auto* const function = app::FunctionOnDemand<Function>(kUnwinderLibrary, name);
  if (function == nullptr) {
    std::fprintf(stderr, "runeloom: cannot load %s from %s: %s\n", name, kUnwinderLibrary,
                 dlerror());
    std::abort();
  }
  return function;
}

}  // namespace

extern "C" {

_Unwind_Reason_Code _Unwind_RaiseException(_Unwind_Exception* exception) {
  static auto* const forward =
      InUnwinder<decltype(_Unwind_RaiseException)>("_Unwind_RaiseException");
  return forward(exception);
}

_Unwind_Reason_Code _Unwind_Resume_or_Rethrow(_Unwind_Exception* exception) {
  static auto* const forward =
      InUnwinder<decltype(_Unwind_Resume_or_Rethrow)>("_Unwind_Resume_or_Rethrow");
  return forward(exception);
}

void _Unwind_Resume(_Unwind_Exception* exception) {
  static auto* const forward = InUnwinder<decltype(_Unwind_Resume)>("_Unwind_Resume");
  forward(exception);
}

void _Unwind_DeleteException(_Unwind_Exception* exception) {
  static auto* const forward =
      InUnwinder<decltype(_Unwind_DeleteException)>("_Unwind_DeleteException");
  forward(exception);
}

// The personality routine's questions and answers, always about a context the unwinder made.
void* _Unwind_GetLanguageSpecificData(_Unwind_Context* context) {
  static auto* const forward =
      InUnwinder<decltype(_Unwind_GetLanguageSpecificData)>("_Unwind_GetLanguageSpecificData");
  return forward(context);
}

_Unwind_Ptr _Unwind_GetRegionStart(_Unwind_Context* context) {
  static auto* const forward =
      InUnwinder<decltype(_Unwind_GetRegionStart)>("_Unwind_GetRegionStart");
  return forward(context);
}

_Unwind_Ptr _Unwind_GetIPInfo(_Unwind_Context* context, int* beforeInstruction) {
  static auto* const forward = InUnwinder<decltype(_Unwind_GetIPInfo)>("_Unwind_GetIPInfo");
  return forward(context, beforeInstruction);
}

_Unwind_Ptr _Unwind_GetDataRelBase(_Unwind_Context* context) {
  static auto* const forward =
      InUnwinder<decltype(_Unwind_GetDataRelBase)>("_Unwind_GetDataRelBase");
  return forward(context);
}

_Unwind_Ptr _Unwind_GetTextRelBase(_Unwind_Context* context) {
  static auto* const forward =
      InUnwinder<decltype(_Unwind_GetTextRelBase)>("_Unwind_GetTextRelBase");
  return forward(context);
}

void _Unwind_SetGR(_Unwind_Context* context, int index, _Unwind_Word value) {
  static auto* const forward = InUnwinder<decltype(_Unwind_SetGR)>("_Unwind_SetGR");
  forward(context, index, value);
}

void _Unwind_SetIP(_Unwind_Context* context, _Unwind_Ptr address) {
  static auto* const forward = InUnwinder<decltype(_Unwind_SetIP)>("_Unwind_SetIP");
  forward(context, address);
}

}  // extern "C"
