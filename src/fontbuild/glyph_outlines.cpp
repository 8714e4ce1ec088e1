/*
 * Turns each glyph's pixels into a TrueType simple-glyph record and builds the glyf and loca
 * tables from them. Outlines traces every glyph with PixelContours and SimpleGlyph encodes the
 * contours in font units. The running glyf size after each glyph becomes its loca entry. Along the
 * way, Outlines fills the shared FontFacts with each glyph's bearing and right edge, plus the
 * font's overall box and its point and contour maxima.
 */
#include "fontbuild/glyph_outlines.h"

#include <algorithm>

#include "fontbuild/pixel_outlines.h"
#include "fontbuild/sfnt_file.h"

namespace fontbuild::sfnt {
namespace {

constexpr unsigned kOnCurve = 0x01;
constexpr unsigned kXShort = 0x02, kYShort = 0x04;
constexpr unsigned kXSameOrPositive = 0x10, kYSameOrPositive = 0x20;

struct UnitPoint {
  int x, y;
};

// A step of a coordinate, as glyf stores it: nothing when zero, a byte and a sign flag when
// it fits in one, else two bytes.
void AddStep(int step, unsigned shortFlag, unsigned sameFlag, unsigned& flag, Writer& out) {
  // A zero step sets only the same flag and writes no byte. Within ±255 the short flag is set, the
  // same flag marks a positive step, and the magnitude goes out as one byte; -3 gives the short
  // flag alone and the byte 3. Any larger step takes two signed bytes.
  if (step == 0) {
    flag |= sameFlag;
  } else if (step >= -255 && step <= 255) {
    flag |= shortFlag | (step > 0 ? sameFlag : 0);
    out.U8(static_cast<unsigned>(std::abs(step)));
  } else {
    out.I16(step);
  }
}

// One simple glyph; empty for a glyph without lit pixels.
std::string SimpleGlyph(const std::vector<Contour>& contours, Box& box, unsigned& points) {
  std::vector<UnitPoint> all;
  Writer out;
  out.I16(static_cast<int>(contours.size()));
  box = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const Contour& contour : contours) {
    for (const GridPoint& p : contour) {
      // y is shifted down by kCellDescent pixels so that the baseline sits at zero.
      const UnitPoint u{p.x * kUnitsPerPixel, (p.y - kCellDescent) * kUnitsPerPixel};
      all.push_back(u);
      box = {std::min(box.xMin, u.x), std::min(box.yMin, u.y), std::max(box.xMax, u.x),
             std::max(box.yMax, u.y)};
    }
  }
  for (const int edge : {box.xMin, box.yMin, box.xMax, box.yMax}) out.I16(edge);
  unsigned last = 0;
  for (const Contour& contour : contours) {
    // Each contour's end index is the running point total less one: contours of 4 and 6 points
    // give 3 and 9.
    last += static_cast<unsigned>(contour.size());
    out.U16(last - 1);
  }
  out.U16(0);  // no instructions
  Writer xs, ys;
  std::string flags;
  UnitPoint previous{0, 0};
  for (const UnitPoint& p : all) {
    unsigned flag = kOnCurve;
    AddStep(p.x - previous.x, kXShort, kXSameOrPositive, flag, xs);
    AddStep(p.y - previous.y, kYShort, kYSameOrPositive, flag, ys);
    flags.push_back(static_cast<char>(flag));
    previous = p;
  }
  out.Bytes(flags);
  out.Bytes(xs.bytes());
  out.Bytes(ys.bytes());
  while (out.size() % 4 != 0) out.U8(0);
  // The padding above keeps each glyph's length a multiple of 4, so the 32-bit loca offsets stay
  // aligned.
  points = static_cast<unsigned>(all.size());
  return out.Take();
}

}  // namespace

OutlineTables Outlines(const std::vector<OutGlyph>& glyphs, FontFacts& facts) {
  OutlineTables tables;
  Writer loca;
  facts.outlines = true;
  facts.leftBearings.assign(glyphs.size() + 1, 0);
  // Slot 0 is .notdef, and a right edge of -1 marks a glyph with no outline.
  facts.rightEdges.assign(glyphs.size() + 1, -1);
  bool any = false;
  loca.U32(0);  // .notdef starts and ends there: no outline
  loca.U32(0);
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const std::vector<Contour> contours = PixelContours(glyphs[i].rows);
    if (!contours.empty()) {
      Box box;
      unsigned points = 0;
      tables.glyf += SimpleGlyph(contours, box, points);
      facts.leftBearings[i + 1] = box.xMin;
      facts.rightEdges[i + 1] = box.xMax;
      // The font's box starts as the first outlined glyph's own box and widens with each later
      // one. When no glyph has lit pixels, the box is left as it was.
      facts.box = any ? Box{std::min(facts.box.xMin, box.xMin), std::min(facts.box.yMin, box.yMin),
                            std::max(facts.box.xMax, box.xMax), std::max(facts.box.yMax, box.yMax)}
                      : box;
      facts.maxPoints = std::max(facts.maxPoints, points);
      facts.maxContours = std::max(facts.maxContours, static_cast<unsigned>(contours.size()));
      any = true;
    }
    // This entry is written for every glyph, so an empty glyph repeats the previous offset and has
    // zero length. loca ends up with glyphs.size() + 2 entries.
    loca.U32(static_cast<std::uint32_t>(tables.glyf.size()));
  }
  tables.loca = loca.Take();
  return tables;
}

}  // namespace fontbuild::sfnt
