// What a terminal answers to the questions asked of it at start (graphics_probe.h): Device
// Attributes, the kitty graphics query, the cell size report and the sixel display mode. Pure
// parsing of the bytes that came back, so it is tested without a terminal.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace terminal {

// The size of a character cell in the terminal's pixels.
struct CellPixels {
  int width = 0;
  int height = 0;
  friend bool operator==(const CellPixels&, const CellPixels&) = default;
};

// The id the kitty graphics query carries; the answer names it.
inline constexpr unsigned kKittyQueryId = 31;

// The terminal's 16 named colours as 0xRRGGBB, those it told.
inline constexpr std::size_t kNamedColours = 16;
using TerminalPalette = std::array<std::optional<std::uint32_t>, kNamedColours>;

struct TerminalReplies {
  // Primary Device Attributes ("CSI ? class ; attributes c"): every terminal answers it, and
  // answers in order, so once it is here every other answer that will come has come.
  bool deviceAttributesSeen = false;
  std::vector<int> deviceAttributes;  // the attributes after the class
  bool kittyGraphics = false;         // "APC G i=31 ; OK ST": the graphics query succeeded
  std::optional<CellPixels> cell;     // "CSI 6 ; height ; width t"
  // The sixel display mode (DECSDM, private mode 80) as DECRPM reports it: 1 set, 2 reset,
  // 3 permanently set, 4 permanently reset; nothing when not reported.
  std::optional<int> sixelDisplayMode;
  // "OSC 4 ; n ; rgb:r/g/b" (BEL or ST), each channel of 1 to 4 hexadecimal digits.
  TerminalPalette palette;

  // Device attribute 4: the terminal draws sixel images.
  bool Sixel() const;
};

// Reads the answers among the bytes (other input, such as typed keys, is skipped). Parts of an
// answer not yet complete at the end are left for a later call with more bytes.
TerminalReplies ParseTerminalReplies(std::string_view bytes);

}  // namespace terminal
