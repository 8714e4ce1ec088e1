/*
 * Assembles complete sfnt font files from a glyph list in two forms: one with embedded bitmaps
 * (EBLC and EBDT) and one with TrueType outlines (glyf and loca). Each entry point fills a
 * FontFacts, hands it to CommonTables for the eight shared tables, appends its own tables and
 * passes the whole set to FontFile. CommonTables derives the glyph count and the x and cap heights
 * itself, before building the tables that read them.
 */
#include "fontbuild/sfnt_fonts.h"

#include "fontbuild/bitmap_strike.h"
#include "fontbuild/glyph_outlines.h"
#include "fontbuild/sfnt_file.h"
#include "fontbuild/sfnt_tables.h"

namespace fontbuild {
namespace {

// The tables both kinds share, from facts already filled in.
std::vector<sfnt::Table> CommonTables(const std::vector<OutGlyph>& glyphs, const FontNames& names,
                                      sfnt::FontFacts& facts) {
  const std::vector<sfnt::CharacterGlyph> map = sfnt::CharacterMap(glyphs);
  // One more than the list, for .notdef at glyph 0.
  facts.glyphCount = glyphs.size() + 1;
  facts.xHeight = sfnt::InkTop(glyphs, U'x');
  facts.capHeight = sfnt::InkTop(glyphs, U'H');
  return {
      {"head", sfnt::Head(facts, names)},
      {"hhea", sfnt::Hhea(facts)},
      {"hmtx", sfnt::Hmtx(facts)},
      {"maxp", sfnt::Maxp(facts)},
      {"OS/2", sfnt::Os2(facts, map)},
      {"name", sfnt::Name(names)},
      {"post", sfnt::Post()},
      {"cmap", sfnt::Cmap(map)},
  };
}

}  // namespace

std::string OpenTypeBitmapFont(const std::vector<OutGlyph>& glyphs, const FontNames& names) {
  sfnt::FontFacts facts;
  // Bitmap glyphs have no outlines, so each gets bearing 0 and a right edge at the full advance;
  // hhea's extremes then describe the whole cell, and the box is the cell from descent to ascent.
  facts.leftBearings.assign(glyphs.size() + 1, 0);
  facts.rightEdges.assign(glyphs.size() + 1, sfnt::kAdvance);
  facts.box = {0, -sfnt::kDescent, sfnt::kAdvance, sfnt::kAscent};
  std::vector<sfnt::Table> tables = CommonTables(glyphs, names, facts);
  sfnt::StrikeTables strike = sfnt::BitmapStrike(glyphs);
  tables.push_back({"EBLC", std::move(strike.eblc)});
  tables.push_back({"EBDT", std::move(strike.ebdt)});
  return sfnt::FontFile(std::move(tables));
}

std::string TrueTypeFont(const std::vector<OutGlyph>& glyphs, const FontNames& names) {
  sfnt::FontFacts facts;
  // Outlines receives facts before CommonTables, which reads its bearings, edges and box; run in
  // the other order, those tables would see only defaults.
  sfnt::OutlineTables outlines = sfnt::Outlines(glyphs, facts);
  std::vector<sfnt::Table> tables = CommonTables(glyphs, names, facts);
  tables.push_back({"glyf", std::move(outlines.glyf)});
  tables.push_back({"loca", std::move(outlines.loca)});
  return sfnt::FontFile(std::move(tables));
}

}  // namespace fontbuild
