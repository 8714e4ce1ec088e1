// The module's one entry point (see freetype_module.h).
#include "fontfile/freetype_module.h"

#include <exception>
#include <string>

#include "fontfile/readers_native.h"

extern "C" __attribute__((visibility("default"))) int runeloom_freetype_read_1(
    const std::uint8_t* bytes, std::size_t size, const char* name, fontfile::ReadResult* result) {
  static_assert(std::is_same_v<decltype(&runeloom_freetype_read_1), RuneloomFreeTypeEntry>);
  // No exception may leave a function the program calls through C linkage.
  try {
    *result = fontfile::ReadWithFreeType(std::span(bytes, size), name);
    return 0;
  } catch (const std::exception& error) {
    result->font.reset();
    result->error = std::string(name) + ": " + error.what();
    return -1;
  }
}
