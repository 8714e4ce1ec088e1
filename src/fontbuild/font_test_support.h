// What the tests that run runeloom-font and read its files back share: files whole, shell
// commands, PNG images, and records as the editor writes them.
#pragma once

#include <png.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fontbuild::testing {

namespace fs = std::filesystem;
using Rows = std::array<std::uint8_t, 16>;

inline std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteAll(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline bool HaveTool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command; the exit code, or -1 when it did not exit.
inline int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A shell word: the text in single quotes.
inline std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A record line as the editor writes it.
inline std::string Record(int code, const Rows& rows) {
  char text[8];
  std::snprintf(text, sizeof text, "%03d", code);
  std::string line = "{QXR " + std::string(text);
  for (const std::uint8_t row : rows) line += ", " + std::to_string(row);
  return line + "}\r\n";
}

// A PNG read as 8-bit grey levels; empty when it cannot be read.
struct GreyImage {
  unsigned width = 0, height = 0;
  std::vector<std::uint8_t> grey;
  std::uint8_t At(unsigned x, unsigned y) const { return grey[y * width + x]; }
};

inline GreyImage ReadGreyPng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  GreyImage result;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return result;
  image.format = PNG_FORMAT_GRAY;
  result.grey.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, result.grey.data(), 0, nullptr)) return {};
  result.width = image.width;
  result.height = image.height;
  return result;
}

}  // namespace fontbuild::testing
