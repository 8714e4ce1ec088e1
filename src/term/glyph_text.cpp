/*
 * MatchGlyphs keeps each code whose current glyph equals its standard glyph. For any other code,
 * NearestStandardCode scans the standard font and keeps the code with the smallest GlyphDistance.
 * GlyphDistance counts differing pixels by XOR and popcount per row.
 */
#include "term/glyph_text.h"

#include <algorithm>
#include <bit>

#include "pc/cp437.h"
#include "utf8/utf8.h"

namespace terminal {
namespace {

constexpr std::uint8_t kSpace = 0x20;

bool IsBlank(const Glyph& glyph) {
  return std::all_of(glyph.begin(), glyph.end(), [](std::uint8_t row) { return row == 0; });
}

bool SameGlyph(const Glyph& a, std::span<const std::uint8_t, pc::kGlyphHeight> b) {
  return std::equal(a.begin(), a.end(), b.begin());
}

std::uint8_t NearestStandardCode(const Glyph& glyph, const pc::FontBitmap& standard) {
  // A blank glyph becomes a space without any search.
  if (IsBlank(glyph)) return kSpace;
  int best = 0;
  int bestDistance = GlyphDistance(glyph, standard.Glyph(0));
  // The strict < below keeps the lowest code on a tie. The scan stops once an exact match
  // (distance 0) is found.
  for (int code = 1; code < static_cast<int>(pc::kFontGlyphCount) && bestDistance > 0; ++code) {
    const int distance = GlyphDistance(glyph, standard.Glyph(static_cast<std::uint8_t>(code)));
    if (distance < bestDistance) {
      best = code;
      bestDistance = distance;
    }
  }
  return static_cast<std::uint8_t>(best);
}

}  // namespace

int GlyphDistance(const Glyph& a, std::span<const std::uint8_t, pc::kGlyphHeight> b) {
  int distance = 0;
  for (std::size_t row = 0; row < a.size(); ++row)
    distance += std::popcount(static_cast<std::uint8_t>(a[row] ^ b[row]));
  return distance;
}

ShownCodes MatchGlyphs(const GlyphTable& current, const pc::FontBitmap& standard) {
  ShownCodes shown{};
  for (std::size_t code = 0; code < current.size(); ++code) {
    const auto byte = static_cast<std::uint8_t>(code);
    shown[code] = SameGlyph(current[code], standard.Glyph(byte))
                      ? byte
                      : NearestStandardCode(current[code], standard);
  }
  return shown;
}

}  // namespace terminal
