// The page's fonts: the one chosen to run the program with, and the ones built from brelv.out
// for download. Both go through the font builder's code, as runeloom --font and runeloom-font do.
#pragma once

#include <optional>

#include "pc/font_file.h"

namespace web {

// Takes the font the page offers, if any: a PSF1, PSF2, .hex or raw font (the page has undone
// gzip), or a records file applied over the standard font; an empty file stands for the standard
// font. A file that cannot be used leaves font as it was, and the page says why.
void TakeChosenFont(std::optional<pc::FontBitmap>& font);

}  // namespace web

// Called by the page (a build button): builds brelv.out's records over the standard font in the
// format named as runeloom-font's --format names it, and hands the file to the page; the PNG
// chart as its pixels, which the page encodes.
extern "C" void web_build_font(const char* formatName);

// Called by the page after brelv.out changed: builds the TrueType font of brelv.out's records
// over the standard font (the standard font alone while there are none, or brelv.out cannot be
// read) and hands it to the page, which draws its sample line with it.
extern "C" void web_build_sample_font();
