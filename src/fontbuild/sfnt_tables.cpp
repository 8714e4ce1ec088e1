/*
 * Builds the shared sfnt tables, each function returning one table's bytes written through Writer,
 * for FontFile to put together. CharacterMap turns the glyph list into a sorted character-to-glyph
 * list that Os2 and Cmap both read, so it must be built first. Head, Hhea, Hmtx and Maxp read a
 * FontFacts whose per-glyph vectors, box and counts the caller has already filled. Glyph numbers
 * are shifted by one so that glyph 0 stays .notdef, and every glyph gets the same advance. Name
 * and Cmap first build their string or subtable bytes, then write offsets computed from the header
 * and record sizes.
 */
#include "fontbuild/sfnt_tables.h"

#include <algorithm>
#include <charconv>

#include "fontbuild/sfnt_file.h"
#include "utf8/utf8.h"

namespace fontbuild::sfnt {
namespace {

constexpr std::uint32_t kVersion1 = 0x00010000;
constexpr std::uint32_t kHeadMagic = 0x5F0F3CF5;
// Baseline at y = 0, left side bearing at x = 0, sizes rounded to whole pixels.
constexpr unsigned kHeadFlags = 0x0001 | 0x0002 | 0x0008;
// The smallest size readers are told the font is legible at, one cell height; kCellHeight counts
// pixels, which is what this head field expects.
constexpr int kLowestReadablePixels = kCellHeight;
// created and modified, in seconds since 1904: a fixed day (2026-12-13, when this writer was
// made) rather than the time of the run, so that the same glyphs always give the same bytes.
constexpr std::uint32_t kFontDate = 3879964800;
constexpr int kFontDirectionMixed = 2;
// indexToLocFormat: 1 declares that loca holds 32-bit offsets.
constexpr int kLongOffsets = 1;
constexpr unsigned kWeightRegular = 400, kWidthNormal = 5;
constexpr unsigned kSelectionRegular = 0x40, kSelectionUseTypoMetrics = 0x80;
// PANOSE: Latin text, any serif, book weight, monospaced.
constexpr unsigned char kPanose[10] = {2, 0, 5, 9, 0, 0, 0, 0, 0, 0};
constexpr char kNoVendor[] = "NONE";
// The highest code point a 16-bit field or a format 4 cmap can carry; larger characters are
// clamped to it or left to format 12.
constexpr char32_t kLastBmp = 0xFFFF;

constexpr unsigned kPlatformUnicode = 0, kPlatformWindows = 3;
// BMP-only subtables go under Unicode encoding 3 and Windows encoding 1, and full-range ones under
// Unicode 4 and Windows 10.
constexpr unsigned kUnicodeBmp = 3, kUnicodeFull = 4, kWindowsBmp = 1, kWindowsFull = 10;
constexpr unsigned kWindowsEnglishUs = 0x409;

// OS/2's Unicode ranges, for the blocks a text-mode font is likely to cover.
struct UnicodeRange {
  char32_t first, last;
  int bit;
};
// A mapped character in [first, last] sets bit `bit` of OS/2's four 32-bit range words; blocks not
// listed are never claimed.
constexpr UnicodeRange kUnicodeRanges[] = {
    {0x0000, 0x007F, 0},  {0x0080, 0x00FF, 1},  {0x0100, 0x017F, 2},  {0x0180, 0x024F, 3},
    {0x0250, 0x02AF, 4},  {0x0370, 0x03FF, 7},  {0x0400, 0x04FF, 9},  {0x0590, 0x05FF, 11},
    {0x2000, 0x206F, 31}, {0x2070, 0x209F, 32}, {0x20A0, 0x20CF, 33}, {0x2190, 0x21FF, 37},
    {0x2200, 0x22FF, 38}, {0x2300, 0x23FF, 39}, {0x2500, 0x257F, 43}, {0x2580, 0x259F, 44},
    {0x25A0, 0x25FF, 45}, {0x2600, 0x26FF, 46}, {0xE000, 0xF8FF, 60}, {0x10000, 0x10FFFF, 57},
};

// The name table's entries.
enum NameId : unsigned {
  kCopyright = 0,
  kFamily = 1,
  kSubfamily = 2,
  kUniqueId = 3,
  kFullName = 4,
  kVersionString = 5,
  kPostScriptName = 6,
};
constexpr char kSubfamilyRegular[] = "Regular";
// PostScript names are cut to this many characters.
constexpr std::size_t kPostScriptNameLimit = 63;

// "1.2.3" as a 16.16 number, 1.002.
std::uint32_t Revision(const std::string& version) {
  // Only the first two numbers count, and the minor is read as thousandths: "1.2.3" gives (1 <<
  // 16) + 2 * 65536 / 1000 = 65536 + 131. A minor that is missing or unreadable stays 0, and so
  // does a major that cannot be read.
  unsigned major = 0, minor = 0;
  const char* end = version.data() + version.size();
  const auto first = std::from_chars(version.data(), end, major);
  if (first.ptr != end && *first.ptr == '.') std::from_chars(first.ptr + 1, end, minor);
  return (major << 16) + minor * 65536 / 1000;
}

// Letters and digits of the family, as PostScript names allow.
std::string PostScriptName(const std::string& family) {
  std::string name;
  for (const char c : family) {
    // Keeps printable ASCII except space and the ten delimiters listed. Every other byte is
    // dropped, including each byte of a multi-byte UTF-8 character, so "Foo Mono 2" becomes
    // "FooMono2".
    if (c > ' ' && c < 0x7F && std::string_view("[](){}<>/%").find(c) == std::string_view::npos)
      name.push_back(c);
  }
  // A family with no usable characters falls back to a fixed name, so the entry is never empty.
  if (name.empty()) name = "Runeloom";
  return name.substr(0, kPostScriptNameLimit);
}

void PutUtf16(Writer& out, const std::u32string& text) {
  for (const char32_t c : text) {
    if (c <= kLastBmp) {
      out.U16(static_cast<unsigned>(c));
    } else {
      // Characters past the BMP become a surrogate pair: U+1F600 gives v = 0xF600, then 0xD800 +
      // 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
      const char32_t v = c - 0x10000;
      out.U16(static_cast<unsigned>(0xD800 + (v >> 10)));
      out.U16(static_cast<unsigned>(0xDC00 + (v & 0x3FF)));
    }
  }
}

std::string CmapFormat4(const std::vector<CharacterGlyph>& map) {
  struct Segment {
    unsigned start, end;
    std::uint16_t delta;
  };
  std::vector<Segment> segments;
  for (const CharacterGlyph& entry : map) {
    // The map is sorted, so the first character at or past kLastBmp ends the BMP part, and the
    // end-mark segment below covers 0xFFFF itself.
    if (entry.c >= kLastBmp) break;
    const auto c = static_cast<unsigned>(entry.c);
    // Format 4 maps c to (c + delta) mod 65536, so delta is kept as a 16-bit difference: 'A' (65)
    // at glyph 1 gives 1 - 65 = 65472.
    const auto delta = static_cast<std::uint16_t>(entry.glyph - c);
    // A character extends the last segment only when it follows it directly and needs the same
    // delta. 'A' at 1 and 'B' at 2 share 65472, while a gap or a glyph out of step starts a new
    // segment.
    if (!segments.empty() && segments.back().end + 1 == c && segments.back().delta == delta) {
      segments.back().end = c;
    } else {
      segments.push_back({c, c, delta});
    }
  }
  // Format 4 needs a last segment ending at 0xFFFF; a delta of 1 wraps 0xFFFF + 1 to 0.
  segments.push_back({kLastBmp, kLastBmp, 1});  // the end mark, to glyph 0
  const auto count = static_cast<unsigned>(segments.size());
  const SearchFields search = SearchFieldsFor(count, 2);
  Writer out;
  out.U16(4);
  // The length is 14 header bytes plus the 2-byte pad, then four 2-byte arrays per segment: with 3
  // segments, 16 + 24 = 40.
  out.U16(16 + count * 8);
  out.U16(0);  // language
  // segCountX2 holds twice the segment count.
  out.U16(count * 2);
  out.U16(search.range);
  out.U16(search.selector);
  out.U16(search.shift);
  for (const Segment& s : segments) out.U16(s.end);
  // reservedPad, which sits between the end and start arrays.
  out.U16(0);
  for (const Segment& s : segments) out.U16(s.start);
  for (const Segment& s : segments) out.U16(s.delta);
  for (std::size_t i = 0; i < segments.size(); ++i) out.U16(0);  // no range offsets
  return out.Take();
}

std::string CmapFormat12(const std::vector<CharacterGlyph>& map) {
  struct Group {
    std::uint32_t start, end, glyph;
  };
  std::vector<Group> groups;
  for (const CharacterGlyph& entry : map) {
    Group* last = groups.empty() ? nullptr : &groups.back();
    // Groups merge only when both the character and the glyph run on by one. The glyph expected
    // next is the group's first glyph plus its length so far.
    if (last && last->end + 1 == entry.c &&
        last->glyph + (last->end - last->start) + 1 == entry.glyph) {
      last->end = entry.c;
    } else {
      groups.push_back({entry.c, entry.c, entry.glyph});
    }
  }
  Writer out;
  out.U16(12);
  out.U16(0);
  // A 16-byte header, then 12 bytes per group.
  out.U32(static_cast<std::uint32_t>(16 + groups.size() * 12));
  out.U32(0);  // language
  out.U32(static_cast<std::uint32_t>(groups.size()));
  for (const Group& g : groups) {
    out.U32(g.start);
    out.U32(g.end);
    out.U32(g.glyph);
  }
  return out.Take();
}

}  // namespace

std::vector<CharacterGlyph> CharacterMap(const std::vector<OutGlyph>& glyphs) {
  std::vector<CharacterGlyph> map;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    for (const char32_t c : glyphs[i].characters) {
      // Glyph i of the list becomes font glyph i + 1. A glyph with several characters gets one
      // entry for each, and a character listed under two glyphs gets two entries.
      map.push_back({c, static_cast<std::uint16_t>(i + 1)});
    }
  }
  // Sorting by character lets CmapFormat4 stop at the BMP boundary, and lets Os2 and Cmap take the
  // lowest and highest characters from the two ends.
  std::sort(map.begin(), map.end(), [](const auto& a, const auto& b) { return a.c < b.c; });
  return map;
}

int InkTop(const std::vector<OutGlyph>& glyphs, char32_t c) {
  const OutGlyph* glyph = GlyphShowing(glyphs, c);
  if (glyph == nullptr) return 0;
  // Rows run from the cell's top, so the index of the first non-zero row counts pixels down from
  // the top; a blank glyph gives 0.
  const auto lit =
      std::find_if(glyph->rows.begin(), glyph->rows.end(), [](auto r) { return r != 0; });
  if (lit == glyph->rows.end()) return 0;
  // kCellAscent rows lie above the baseline, so a first lit row r pixels down reaches kCellAscent
  // - r pixels up, at 64 units each: with r = 3 that is (kCellAscent - 3) * 64.
  return (kCellAscent - static_cast<int>(lit - glyph->rows.begin())) * kUnitsPerPixel;
}

std::string Head(const FontFacts& facts, const FontNames& names) {
  Writer out;
  out.U32(kVersion1);
  out.U32(Revision(names.version));
  out.U32(0);  // checkSumAdjustment, filled in by FontFile
  out.U32(kHeadMagic);
  out.U16(kHeadFlags);
  out.U16(kUnitsPerEm);
  // Each date is a 64-bit count, written as a zero high word followed by kFontDate as the low
  // word.
  for (int i = 0; i < 2; ++i) {  // created, modified: 64-bit
    out.U32(0);
    out.U32(kFontDate);
  }
  out.I16(facts.box.xMin);
  out.I16(facts.box.yMin);
  out.I16(facts.box.xMax);
  out.I16(facts.box.yMax);
  out.U16(0);  // macStyle: regular
  out.U16(kLowestReadablePixels);
  out.I16(kFontDirectionMixed);
  out.I16(kLongOffsets);
  out.I16(0);  // glyphDataFormat
  return out.Take();
}

std::string Hhea(const FontFacts& facts) {
  int minLeft = 0, minRight = 0, maxExtent = 0;
  bool any = false;
  // Glyphs without an outline (right edge -1) are left out of the extremes; if no glyph has one,
  // all three stay 0. Both per-glyph vectors are read at every index below glyphCount, so each
  // must be at least that long.
  for (std::size_t i = 0; i < facts.glyphCount; ++i) {
    if (facts.rightEdges[i] < 0) continue;
    minLeft = any ? std::min(minLeft, facts.leftBearings[i]) : facts.leftBearings[i];
    minRight =
        any ? std::min(minRight, kAdvance - facts.rightEdges[i]) : kAdvance - facts.rightEdges[i];
    maxExtent = std::max(maxExtent, facts.rightEdges[i]);
    any = true;
  }
  Writer out;
  out.U32(kVersion1);
  out.I16(kAscent);
  out.I16(-kDescent);
  out.I16(0);  // line gap
  // advanceWidthMax is the one advance that every glyph has.
  out.U16(kAdvance);
  out.I16(minLeft);
  out.I16(minRight);
  out.I16(maxExtent);
  out.I16(1);  // caret slope: upright
  out.I16(0);
  out.I16(0);  // caret offset
  out.Zeros(8);
  out.I16(0);  // metricDataFormat
  // numberOfHMetrics equals the glyph count, matching the one full metric per glyph that Hmtx
  // writes.
  out.U16(static_cast<unsigned>(facts.glyphCount));
  return out.Take();
}

std::string Hmtx(const FontFacts& facts) {
  Writer out;
  // Each glyph gets the same advance and its own left bearing, for glyphCount entries in all.
  for (std::size_t i = 0; i < facts.glyphCount; ++i) {
    out.U16(kAdvance);
    out.I16(facts.leftBearings[i]);
  }
  return out.Take();
}

std::string Maxp(const FontFacts& facts) {
  Writer out;
  // Bitmap-only fonts carry the 6-byte version 0.5 table; outline fonts need the 32-byte version
  // 1.0 with point and contour maxima.
  if (!facts.outlines) {
    out.U32(0x00005000);  // version 0.5: the glyph count alone
    out.U16(static_cast<unsigned>(facts.glyphCount));
    return out.Take();
  }
  out.U32(kVersion1);
  out.U16(static_cast<unsigned>(facts.glyphCount));
  out.U16(facts.maxPoints);
  out.U16(facts.maxContours);
  out.U16(0);     // composite points
  out.U16(0);     // composite contours
  out.U16(2);     // zones: the twilight zone too, as usual
  out.Zeros(16);  // no hinting program: twilight points .. component depth
  return out.Take();
}

std::string Os2(const FontFacts& facts, const std::vector<CharacterGlyph>& map) {
  // Four 32-bit words hold range bits 0 to 127.
  std::uint32_t ranges[4] = {};
  for (const CharacterGlyph& entry : map) {
    for (const UnicodeRange& range : kUnicodeRanges) {
      if (entry.c >= range.first && entry.c <= range.last)
        ranges[range.bit / 32] |= 1u << (range.bit % 32);
    }
  }
  // The map is sorted, so its ends are the lowest and highest characters; an empty map gives 0 for
  // both.
  const char32_t first = map.empty() ? 0 : map.front().c;
  const char32_t last = map.empty() ? 0 : map.back().c;
  constexpr int kHalfEm = kUnitsPerEm / 2;
  Writer out;
  out.U16(4);  // version
  out.I16(kAdvance);
  out.U16(kWeightRegular);
  out.U16(kWidthNormal);
  out.U16(0);  // fsType: installable, no restriction
  // Subscript and superscript: half size, below and above.
  for (const int offset : {kDescent, kAscent / 2}) {
    out.I16(kHalfEm);
    out.I16(kHalfEm);
    out.I16(0);
    out.I16(offset);
  }
  out.I16(kUnitsPerPixel);      // strikeout size
  out.I16(4 * kUnitsPerPixel);  // strikeout position
  out.I16(0);                   // family class
  for (const unsigned char p : kPanose) out.U8(p);
  for (const std::uint32_t r : ranges) out.U32(r);
  out.Tag(kNoVendor);
  out.U16(kSelectionRegular | kSelectionUseTypoMetrics);
  // usFirstCharIndex and usLastCharIndex are 16-bit, so characters past the BMP are written as
  // 0xFFFF.
  out.U16(static_cast<unsigned>(std::min(first, kLastBmp)));
  out.U16(static_cast<unsigned>(std::min(last, kLastBmp)));
  out.I16(kAscent);
  out.I16(-kDescent);
  out.I16(0);  // typo line gap
  // usWinAscent and usWinDescent each take the larger of the cell metric and the outline box, so
  // the outlines' extent stays inside them.
  out.U16(static_cast<unsigned>(std::max(kAscent, facts.box.yMax)));
  out.U16(static_cast<unsigned>(std::max(kDescent, -facts.box.yMin)));
  out.U32(0);  // code page ranges: none claimed
  out.U32(0);
  out.I16(facts.xHeight);
  out.I16(facts.capHeight);
  out.U16(0);    // default character: .notdef
  out.U16(' ');  // break character
  out.U16(0);    // max context: no shaping tables
  return out.Take();
}

std::string Name(const FontNames& names) {
  struct Entry {
    unsigned id;
    std::string text;
  };
  std::vector<Entry> entries;
  if (!names.copyright.empty()) entries.push_back({kCopyright, names.copyright});
  entries.push_back({kFamily, names.family});
  entries.push_back({kSubfamily, kSubfamilyRegular});
  entries.push_back(
      {kUniqueId, names.family + " " + kSubfamilyRegular + "; runeloom-font " + names.version});
  entries.push_back({kFullName, names.family});
  entries.push_back({kVersionString, "Version " + names.version});
  entries.push_back({kPostScriptName, PostScriptName(names.family)});
  Writer strings;
  Writer out;
  out.U16(0);  // format
  out.U16(static_cast<unsigned>(entries.size()));
  // Strings start after the 6-byte header and 12 bytes per record, so with 7 entries they begin at
  // offset 90.
  out.U16(static_cast<unsigned>(6 + 12 * entries.size()));
  for (const Entry& entry : entries) {
    const std::size_t start = strings.size();
    // Text that is not well-formed UTF-8 is written as "?". Each record's length and offset count
    // bytes of UTF-16 within the string storage.
    PutUtf16(strings, utf8::DecodeStrict(entry.text).value_or(U"?"));
    out.U16(kPlatformWindows);
    out.U16(kWindowsBmp);
    out.U16(kWindowsEnglishUs);
    out.U16(entry.id);
    out.U16(static_cast<unsigned>(strings.size() - start));
    out.U16(static_cast<unsigned>(start));
  }
  // The string storage follows the records, so the offsets written above count from its start.
  out.Bytes(strings.bytes());
  return out.Take();
}

std::string Post() {
  Writer out;
  out.U32(0x00030000);           // version 3: no glyph names
  out.U32(0);                    // italic angle
  out.I16(-2 * kUnitsPerPixel);  // underline position
  out.I16(kUnitsPerPixel);       // underline thickness
  // isFixedPitch: a nonzero value marks the font as monospaced.
  out.U32(1);                    // fixed pitch
  out.Zeros(16);                 // memory hints for printers
  return out.Take();
}

std::string Cmap(const std::vector<CharacterGlyph>& map) {
  const std::string bmp = CmapFormat4(map);
  // The map is sorted, so only its last character needs checking; a format 12 subtable is added
  // only when some character lies past the BMP.
  const bool beyondBmp = !map.empty() && map.back().c > kLastBmp;
  const std::string full = beyondBmp ? CmapFormat12(map) : std::string();
  struct Record {
    unsigned platform, encoding;
    const std::string* subtable;
  };
  std::vector<Record> records = {{kPlatformUnicode, kUnicodeBmp, &bmp},
                                 {kPlatformWindows, kWindowsBmp, &bmp}};
  if (beyondBmp) {
    // Inserting after the first record keeps the records sorted by platform, then encoding: (0,3),
    // (0,4), (3,1), (3,10).
    records.insert(records.begin() + 1, {kPlatformUnicode, kUnicodeFull, &full});
    records.push_back({kPlatformWindows, kWindowsFull, &full});
  }
  Writer out;
  out.U16(0);
  out.U16(static_cast<unsigned>(records.size()));
  // Subtable offsets count from the start of cmap: 4 header bytes and 8 per record. The format 12
  // data comes right after format 4, and both BMP records point to the one format 4 copy.
  const std::uint32_t first = static_cast<std::uint32_t>(4 + 8 * records.size());
  for (const Record& r : records) {
    out.U16(r.platform);
    out.U16(r.encoding);
    out.U32(first + (r.subtable == &bmp ? 0 : static_cast<std::uint32_t>(bmp.size())));
  }
  out.Bytes(bmp);
  // Empty when there is no format 12 subtable, so it adds nothing.
  out.Bytes(full);
  return out.Take();
}

}  // namespace fontbuild::sfnt
