// web_reference_frame OUTPUT: runs the program on the headless host and writes the text screen
// as it stands when the program first waits for a key, drawn by the VGA text renderer with both
// blink phases showing, as raw RGBA bytes (720 x 400 x 4, rows top to bottom). The web page's
// end-to-end test compares the page's first frame with it byte for byte.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <vector>

#include "editor/program.h"
#include "pc/key_codes.h"
#include "pc/machine.h"
#include "render/vga_text_renderer.h"
#include "support/headless_host.h"

namespace {

constexpr int kUsageError = 2;

std::vector<char> RgbaOf(const std::vector<render::Argb>& pixels) {
  std::vector<char> bytes;
  bytes.reserve(pixels.size() * 4);
  for (const render::Argb argb : pixels) {
    bytes.push_back(static_cast<char>((argb >> 16) & 0xFF));
    bytes.push_back(static_cast<char>((argb >> 8) & 0xFF));
    bytes.push_back(static_cast<char>(argb & 0xFF));
    bytes.push_back(static_cast<char>((argb >> 24) & 0xFF));
  }
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: web_reference_frame OUTPUT.rgba\n";
    return kUsageError;
  }
  std::vector<render::Argb> pixels(render::kScreenPixels);
  pc::ResetMachine();
  pc::HeadlessHost host;
  host.Then([&pixels] {
        render::RenderTextScreen(
            {.charactersShown = true, .cursorShown = true},
            std::span<render::Argb, render::kScreenPixels>(pixels.data(), render::kScreenPixels));
      })
      .Type(*pc::BiosKeyCode(pc::PcKey::kEscape, {}));
  {
    pc::ScopedHost attached(host);
    RunProgram();
  }
  const std::vector<char> bytes = RgbaOf(pixels);
  const std::string temporary = std::string(argv[1]) + ".tmp";
  std::ofstream out(temporary, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out || std::rename(temporary.c_str(), argv[1]) != 0) {
    std::cerr << "web_reference_frame: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
