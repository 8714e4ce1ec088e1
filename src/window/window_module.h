// The window front end as a module. runeloom loads runeloom-window.so with dlopen only when a
// window is chosen, so that the terminal mode never loads SDL and its libraries. The module's
// one entry point has C linkage and is looked up by name; the name carries the version of this
// interface, so that an outdated module is reported as unusable instead of being called wrongly.
//
// The module holds the SDL code alone. The machine, the editor and the VGA renderer are linked
// whole into the executable, which exports them; the dynamic linker binds the module's
// references to them, so that the program and the window work on one machine, not on two
// copies of it. Nothing SDL's is in this header.
#pragma once

extern "C" {

struct RuneloomWindowRequest {
  int scale;        // the window's whole-pixel scale; 0: the largest that fits, at most 3
  int accelerated;  // non-zero: SDL's accelerated renderer instead of the software one
  char error[512];  // filled in when the window could not be opened
};

// Runs the program in a window: its exit code, or -1 with request->error set.
typedef int (*RuneloomWindowEntry)(struct RuneloomWindowRequest* request);

}  // extern "C"

inline constexpr char kWindowModuleFile[] = "runeloom-window.so";
inline constexpr char kWindowModuleEntry[] = "runeloom_window_run_1";
