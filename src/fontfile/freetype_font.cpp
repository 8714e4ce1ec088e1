// BDF and PCF (X11's bitmap fonts) and OpenType bitmap fonts, read with FreeType (in runeloom
// through its module, runeloom-freetype.so, see freetype_module.h): a single
// 8 x 16 size (for OpenType, the 8 x 16 strike among several), each glyph drawn into its cell at
// the font's ascent. A font indexed by Unicode (an ISO10646 BDF or PCF, OpenType) fills the codes
// through code page 437; another registry's BDF or PCF places glyphs by their encoding.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include FT_BDF_H

#include <algorithm>
#include <memory>
#include <string_view>

#include "fontfile/cp437_table.h"
#include "fontfile/readers_native.h"

namespace fontfile {
namespace {

constexpr unsigned kGreyInk = 128;  // a grey pixel this dark or darker is ink

struct LibraryDone {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FaceDone {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using Library = std::unique_ptr<FT_LibraryRec_, LibraryDone>;
using Face = std::unique_ptr<FT_FaceRec_, FaceDone>;

std::string FormatOf(FT_Face face) {
  const std::string_view driver = FT_Get_Font_Format(face) ? FT_Get_Font_Format(face) : "";
  if (driver == "BDF" || driver == "PCF") return std::string(driver);
  return "OpenType";
}

// The width of the cells of size index: a BDF or PCF font's AVERAGE_WIDTH in tenths of a
// pixel, else the advance of a glyph of that size ('0', or the first), for a monospaced font
// the same for all. (FreeType's own widths are guesses: from the height for a BDF font without
// the property, from an average over all glyphs for an OpenType strike.)
// An OpenType font may hold the properties of each strike too (a "BDF " table), which FreeType
// gives for the selected one.
long CellWidth(FT_Face face, int index) {
  if (FT_Select_Size(face, index) != 0) return 0;
  BDF_PropertyRec property{};
  if (FT_Get_BDF_Property(face, "AVERAGE_WIDTH", &property) == 0 &&
      property.type == BDF_PROPERTY_TYPE_INTEGER && property.u.integer > 0) {
    return (property.u.integer + 5) / 10;
  }
  const FT_UInt glyph = face->charmap != nullptr ? FT_Get_Char_Index(face, '0') : 0;
  if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) != 0) return 0;
  return face->glyph->advance.x >> 6;
}

// The index of the 8 x 16 size, or a message listing the sizes there are. A BDF or PCF font has
// one size; an OpenType font has a strike for each.
std::optional<int> ChooseSize(FT_Face face, std::string& error) {
  std::string sizes;
  for (int i = 0; i < face->num_fixed_sizes; ++i) {
    const long height = face->available_sizes[i].height;
    const long width = CellWidth(face, i);
    if (width == pc::kGlyphWidth && height == pc::kGlyphHeight) return i;
    sizes += (sizes.empty() ? "" : ", ") + std::to_string(width) + " x " + std::to_string(height);
  }
  error = sizes.empty() ? " font with outlines only, no bitmap strike; runeloom reads 8 x 16 "
                          "bitmap glyphs"
                        : " font of " + pc::WrongGlyphSizes(sizes);
  return std::nullopt;
}

bool Ink(const FT_Bitmap& bitmap, unsigned row, unsigned column) {
  const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
  if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) return (line[column / 8] >> (7 - column % 8)) & 1;
  if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) return line[column] >= kGreyInk;
  return false;
}

// The glyph at index drawn into an 8 x 16 cell whose baseline is ascent rows down; nothing when
// FreeType cannot give it as a bitmap.
std::optional<pc::Glyph> DrawGlyph(FT_Face face, FT_UInt index, int ascent) {
  if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return std::nullopt;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) {
    return std::nullopt;
  }
  const FT_Bitmap& bitmap = slot->bitmap;
  // A malformed font can give a bitmap with rows and width but no pixels.
  if (bitmap.buffer == nullptr && bitmap.rows > 0 && bitmap.width > 0) return std::nullopt;
  pc::Glyph glyph{};
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const int y = ascent - slot->bitmap_top + static_cast<int>(row);
    if (y < 0 || y >= pc::kGlyphHeight) continue;
    for (unsigned column = 0; column < bitmap.width; ++column) {
      const int x = slot->bitmap_left + static_cast<int>(column);
      if (x < 0 || x >= pc::kGlyphWidth || !Ink(bitmap, row, column)) continue;
      glyph[static_cast<std::size_t>(y)] |= static_cast<std::uint8_t>(0x80 >> x);
    }
  }
  return glyph;
}

}  // namespace

ReadResult ReadWithFreeType(std::span<const std::uint8_t> bytes, const std::string& name) {
  FT_Library rawLibrary = nullptr;
  if (FT_Init_FreeType(&rawLibrary) != 0) return {std::nullopt, name + ": FreeType cannot start"};
  const Library library(rawLibrary);
  FT_Face rawFace = nullptr;
  if (FT_New_Memory_Face(library.get(), bytes.data(), static_cast<FT_Long>(bytes.size()), 0,
                         &rawFace) != 0) {
    return {std::nullopt, name + ": a damaged BDF, PCF or OpenType font (FreeType cannot read it)"};
  }
  const Face face(rawFace);
  // A BDF or PCF font in another registry than ISO10646 has one charmap, by its encodings, which
  // FreeType does not select.
  if (face->charmap == nullptr && face->num_charmaps > 0) {
    FT_Set_Charmap(face.get(), face->charmaps[0]);
  }
  const std::string format = FormatOf(face.get());
  std::string error;
  const std::optional<int> size = ChooseSize(face.get(), error);
  if (!size) return {std::nullopt, name + ": " + format + error};
  if (FT_Select_Size(face.get(), *size) != 0) {
    return {std::nullopt, name + ": FreeType cannot use the font's 8 x 16 glyphs"};
  }
  const int ascent = static_cast<int>(face->size->metrics.ascender >> 6);
  Font font{pc::StandardFont(), Cp437Table(), {}, 0};
  const bool unicode = face->charmap != nullptr && face->charmap->encoding == FT_ENCODING_UNICODE;
  if (unicode) {
    font.missing = FillThroughCp437(
        [&](char32_t c) { return DrawGlyph(face.get(), FT_Get_Char_Index(face.get(), c), ascent); },
        font.bitmap);
  } else {
    for (std::size_t code = 0; code < pc::kFontGlyphCount; ++code) {
      const std::optional<pc::Glyph> glyph = DrawGlyph(
          face.get(),
          face->charmap ? FT_Get_Char_Index(face.get(), static_cast<FT_ULong>(code)) : 0, ascent);
      if (!glyph) {
        ++font.missing;
        continue;
      }
      std::copy(glyph->begin(), glyph->end(),
                font.bitmap.rows.begin() + static_cast<std::ptrdiff_t>(code * pc::kGlyphHeight));
    }
  }
  return {std::move(font), {}};
}

}  // namespace fontfile
