// The 16 colours of the text palette as the VGA's DAC holds them after a mode set: 6-bit levels
// 0, 2Ah, 3Fh (and 15h for the bright half) scaled to 8 bits as 00h, AAh, FFh and 55h. Colour 6
// is brown, not dark yellow: its green is halved. Colours 0..7 are the backgrounds; 8..15 are
// 0..7 with the intensity bit.
//
// The one table of these values: tools/make_icons.py and the end-to-end tests read it from this
// file, the web test gets it from the page, so keep each row's form "/* N name */ {R, G, B},".
#pragma once

#include <array>
#include <cstdint>

namespace pc {

struct Rgb {
  std::uint8_t red, green, blue;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr auto kTextPalette = std::to_array<Rgb>({
    /*  0 black         */ {0x00, 0x00, 0x00},
    /*  1 blue          */ {0x00, 0x00, 0xAA},
    /*  2 green         */ {0x00, 0xAA, 0x00},
    /*  3 cyan          */ {0x00, 0xAA, 0xAA},
    /*  4 red           */ {0xAA, 0x00, 0x00},
    /*  5 magenta       */ {0xAA, 0x00, 0xAA},
    /*  6 brown         */ {0xAA, 0x55, 0x00},
    /*  7 light grey    */ {0xAA, 0xAA, 0xAA},
    /*  8 dark grey     */ {0x55, 0x55, 0x55},
    /*  9 light blue    */ {0x55, 0x55, 0xFF},
    /* 10 light green   */ {0x55, 0xFF, 0x55},
    /* 11 light cyan    */ {0x55, 0xFF, 0xFF},
    /* 12 light red     */ {0xFF, 0x55, 0x55},
    /* 13 light magenta */ {0xFF, 0x55, 0xFF},
    /* 14 yellow        */ {0xFF, 0xFF, 0x55},
    /* 15 white         */ {0xFF, 0xFF, 0xFF},
});
static_assert(kTextPalette.size() == 16);

// The colours by name, as the rows above number them.
namespace vga_colour {
inline constexpr int kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5,
                     kBrown = 6, kLightGrey = 7, kDarkGrey = 8, kLightBlue = 9, kLightGreen = 10,
                     kLightCyan = 11, kLightRed = 12, kLightMagenta = 13, kYellow = 14, kWhite = 15;
inline constexpr int kIntensityBit = 0x08;  // the bright half
}  // namespace vga_colour

constexpr Rgb TextPaletteRgb(int colour) {
  return kTextPalette[static_cast<std::size_t>(colour & 0x0F)];
}

}  // namespace pc
