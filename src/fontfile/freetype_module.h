// FreeType's readers (BDF, PCF, OpenType bitmap) as a module. runeloom loads
// runeloom-freetype.so with dlopen only when a font file in one of those formats is given, so
// that a start without one never maps FreeType and the libraries it brings (libpng, brotli):
// five fewer libraries for the dynamic loader before the first screen. runeloom-font and the
// tests link the readers directly.
//
// The module holds its own copy of the font readers; it shares nothing with the executable but
// the entry point, whose result is the readers' own type, built by the same compiler from the
// same header on both sides and allocated from the one malloc.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fontfile/font_read.h"

extern "C" {

// Reads a BDF, PCF or OpenType font from size bytes into *result (error messages name the file
// as name); returns 0, or -1 when the module itself failed (out of memory), with
// result->error set either way when nothing was read.
typedef int (*RuneloomFreeTypeEntry)(const std::uint8_t* bytes, std::size_t size, const char* name,
                                     fontfile::ReadResult* result);
}

inline constexpr char kFreeTypeModuleFile[] = "runeloom-freetype.so";
inline constexpr char kFreeTypeModuleEntry[] = "runeloom_freetype_read_1";
