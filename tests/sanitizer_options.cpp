// The sanitizer build's options, built into every test executable so that its tests run the
// same however they are started (test.sh, ctest in the build folder, the executable itself).
// The sanitizer runtime calls these at start-up, before main.

extern "C" {

// Leaks are reported (the default on Linux); a report ends the run with a failure.
const char* __asan_default_options() { return "detect_leaks=1"; }

const char* __ubsan_default_options() { return "print_stacktrace=1"; }

// Only leaks inside system libraries belong here, never the program's own. SDL probes the
// desktop session over D-Bus while it looks for a video driver; libdbus keeps a buffer of that
// probe for the life of the process.
const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

}  // extern "C"
