// BDF as X11 expects it: an XLFD name and the properties it is made of, glyphs named after
// the Adobe Glyph List and encoded by their Unicode characters (ISO10646-1).
#include <algorithm>
#include <string_view>

#include "fontbuild/format_writers.h"
#include "fontbuild/glyph_names.h"

namespace fontbuild {
namespace {

constexpr std::string_view kFoundry = "Runeloom";
constexpr std::string_view kWeight = "Medium", kSlant = "R", kSetWidth = "Normal";
constexpr std::string_view kSpacing = "C";  // character cell: fixed advance, all in the cell
constexpr std::string_view kRegistry = "ISO10646", kEncoding = "1";
// Dots per inch: at 72 a point is a pixel, as for most X11 terminal fonts.
constexpr int kResolution = 72;
constexpr int kPointSize = kCellHeight * 72 * 10 / kResolution;  // tenths of a point
constexpr int kAverageWidth = kCellWidth * 10;                   // tenths of a pixel
// SWIDTH: the advance in thousandths of the size, at the font's resolution.
constexpr int kSwidth = kCellWidth * 1000 / kCellHeight;
// The glyph shown for characters the font lacks: the first of these it has.
constexpr char32_t kDefaultCharacters[] = {0xFFFD, 0x25A0, U'?', U' '};

// A BDF string: quotes doubled inside quotes.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::string Properties(const std::vector<OutGlyph>& glyphs, const FontNames& names) {
  std::vector<std::pair<std::string, std::string>> properties = {
      {"FOUNDRY", Quoted(kFoundry)},
      {"FAMILY_NAME", Quoted(names.family)},
      {"WEIGHT_NAME", Quoted(kWeight)},
      {"SLANT", Quoted(kSlant)},
      {"SETWIDTH_NAME", Quoted(kSetWidth)},
      {"ADD_STYLE_NAME", Quoted("")},
      {"PIXEL_SIZE", std::to_string(kCellHeight)},
      {"POINT_SIZE", std::to_string(kPointSize)},
      {"RESOLUTION_X", std::to_string(kResolution)},
      {"RESOLUTION_Y", std::to_string(kResolution)},
      {"SPACING", Quoted(kSpacing)},
      {"AVERAGE_WIDTH", std::to_string(kAverageWidth)},
      {"CHARSET_REGISTRY", Quoted(kRegistry)},
      {"CHARSET_ENCODING", Quoted(kEncoding)},
      {"FONT_ASCENT", std::to_string(kCellAscent)},
      {"FONT_DESCENT", std::to_string(kCellDescent)},
  };
  for (const char32_t c : kDefaultCharacters) {
    if (GlyphShowing(glyphs, c) != nullptr) {
      properties.emplace_back("DEFAULT_CHAR", std::to_string(static_cast<unsigned long>(c)));
      break;
    }
  }
  if (!names.copyright.empty()) properties.emplace_back("COPYRIGHT", Quoted(names.copyright));
  std::string out = "STARTPROPERTIES " + std::to_string(properties.size()) + "\n";
  for (const auto& [name, value] : properties) out += name + " " + value + "\n";
  return out + "ENDPROPERTIES\n";
}

// The XLFD: -foundry-family-weight-slant-setwidth-style-pixels-points-resx-resy-spacing-
// average width-registry-encoding.
std::string Xlfd(const FontNames& names) {
  const std::string fields[] = {
      std::string(kFoundry),       names.family,
      std::string(kWeight),        std::string(kSlant),
      std::string(kSetWidth),      "",
      std::to_string(kCellHeight), std::to_string(kPointSize),
      std::to_string(kResolution), std::to_string(kResolution),
      std::string(kSpacing),       std::to_string(kAverageWidth),
      std::string(kRegistry),      std::string(kEncoding),
  };
  std::string name;
  for (const std::string& field : fields) name += "-" + field;
  return name;
}

}  // namespace

std::string Bdf(const BuiltFont& font, const FontNames& names) {
  const std::vector<OutGlyph> glyphs = FontGlyphs(font);
  std::string out = "STARTFONT 2.1\nFONT " + Xlfd(names) + "\n";
  out += "SIZE " + std::to_string(kCellHeight) + " " + std::to_string(kResolution) + " " +
         std::to_string(kResolution) + "\n";
  out += "FONTBOUNDINGBOX " + std::to_string(kCellWidth) + " " + std::to_string(kCellHeight) +
         " 0 -" + std::to_string(kCellDescent) + "\n";
  out += Properties(glyphs, names);
  out += "CHARS " + std::to_string(glyphs.size()) + "\n";
  for (const OutGlyph& glyph : glyphs) {
    const bool encoded = !glyph.characters.empty();
    // A glyph without a character of its own is named after its code.
    std::string name = encoded ? GlyphName(glyph.characters.front())
                               : "code" + Hex(static_cast<unsigned>(glyph.code), 2);
    out += "STARTCHAR " + name + "\n";
    out += encoded ? "ENCODING " +
                         std::to_string(static_cast<unsigned long>(glyph.characters.front())) + "\n"
                   : "ENCODING -1\n";
    out += "SWIDTH " + std::to_string(kSwidth) + " 0\nDWIDTH " + std::to_string(kCellWidth) +
           " 0\nBBX " + std::to_string(kCellWidth) + " " + std::to_string(kCellHeight) + " 0 -" +
           std::to_string(kCellDescent) + "\nBITMAP\n";
    for (const std::uint8_t row : glyph.rows) out += Hex(row, 2) + "\n";
    out += "ENDCHAR\n";
  }
  return out + "ENDFONT\n";
}

}  // namespace fontbuild
