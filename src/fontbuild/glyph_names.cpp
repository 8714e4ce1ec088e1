/*
 * Maps a character to the glyph name font tools expect. It first runs a binary search over a
 * constant table of standard names sorted by code point. When the character is not listed, it
 * builds a name from the code point's hexadecimal digits instead. GlyphName is the only entry
 * point, and calls share no changing state. The search depends on the table staying in ascending
 * order: a row placed out of order can make a listed character come out with a generated name.
 */
#include "fontbuild/glyph_names.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

namespace fontbuild {
namespace {

// One row of the names table: a code point and the name it takes. The name views a string literal,
// so GlyphName copies it into the string it returns.
struct NamedCharacter {
  char32_t c;
  std::string_view name;
};

// The entries of the Adobe Glyph List For New Fonts (version 1.7, Adobe Systems, BSD licence)
// for Latin-1 and for the characters of code page 437, sorted by character. Characters it
// leaves out on purpose (U+00A0, U+00B2, U+2219, ...) take "uni" names.
// clang-format off
constexpr NamedCharacter kAdobeNames[] = {
    {0x0020, "space"}, {0x0021, "exclam"}, {0x0022, "quotedbl"}, {0x0023, "numbersign"},
    {0x0024, "dollar"}, {0x0025, "percent"}, {0x0026, "ampersand"}, {0x0027, "quotesingle"},
    {0x0028, "parenleft"}, {0x0029, "parenright"}, {0x002A, "asterisk"}, {0x002B, "plus"},
    {0x002C, "comma"}, {0x002D, "hyphen"}, {0x002E, "period"}, {0x002F, "slash"},
    {0x0030, "zero"}, {0x0031, "one"}, {0x0032, "two"}, {0x0033, "three"}, {0x0034, "four"},
    {0x0035, "five"}, {0x0036, "six"}, {0x0037, "seven"}, {0x0038, "eight"}, {0x0039, "nine"},
    {0x003A, "colon"}, {0x003B, "semicolon"}, {0x003C, "less"}, {0x003D, "equal"},
    {0x003E, "greater"}, {0x003F, "question"}, {0x0040, "at"}, {0x0041, "A"}, {0x0042, "B"},
    {0x0043, "C"}, {0x0044, "D"}, {0x0045, "E"}, {0x0046, "F"}, {0x0047, "G"}, {0x0048, "H"},
    {0x0049, "I"}, {0x004A, "J"}, {0x004B, "K"}, {0x004C, "L"}, {0x004D, "M"}, {0x004E, "N"},
    {0x004F, "O"}, {0x0050, "P"}, {0x0051, "Q"}, {0x0052, "R"}, {0x0053, "S"}, {0x0054, "T"},
    {0x0055, "U"}, {0x0056, "V"}, {0x0057, "W"}, {0x0058, "X"}, {0x0059, "Y"}, {0x005A, "Z"},
    {0x005B, "bracketleft"}, {0x005C, "backslash"}, {0x005D, "bracketright"},
    {0x005E, "asciicircum"}, {0x005F, "underscore"}, {0x0060, "grave"}, {0x0061, "a"},
    {0x0062, "b"}, {0x0063, "c"}, {0x0064, "d"}, {0x0065, "e"}, {0x0066, "f"}, {0x0067, "g"},
    {0x0068, "h"}, {0x0069, "i"}, {0x006A, "j"}, {0x006B, "k"}, {0x006C, "l"}, {0x006D, "m"},
    {0x006E, "n"}, {0x006F, "o"}, {0x0070, "p"}, {0x0071, "q"}, {0x0072, "r"}, {0x0073, "s"},
    {0x0074, "t"}, {0x0075, "u"}, {0x0076, "v"}, {0x0077, "w"}, {0x0078, "x"}, {0x0079, "y"},
    {0x007A, "z"}, {0x007B, "braceleft"}, {0x007C, "bar"}, {0x007D, "braceright"},
    {0x007E, "asciitilde"}, {0x00A1, "exclamdown"}, {0x00A2, "cent"}, {0x00A3, "sterling"},
    {0x00A4, "currency"}, {0x00A5, "yen"}, {0x00A6, "brokenbar"}, {0x00A7, "section"},
    {0x00A8, "dieresis"}, {0x00A9, "copyright"}, {0x00AA, "ordfeminine"},
    {0x00AB, "guillemotleft"}, {0x00AC, "logicalnot"}, {0x00AE, "registered"}, {0x00AF, "macron"},
    {0x00B0, "degree"}, {0x00B1, "plusminus"}, {0x00B4, "acute"}, {0x00B5, "mu"},
    {0x00B6, "paragraph"}, {0x00B7, "periodcentered"}, {0x00B8, "cedilla"},
    {0x00BA, "ordmasculine"}, {0x00BB, "guillemotright"}, {0x00BC, "onequarter"},
    {0x00BD, "onehalf"}, {0x00BE, "threequarters"}, {0x00BF, "questiondown"}, {0x00C0, "Agrave"},
    {0x00C1, "Aacute"}, {0x00C2, "Acircumflex"}, {0x00C3, "Atilde"}, {0x00C4, "Adieresis"},
    {0x00C5, "Aring"}, {0x00C6, "AE"}, {0x00C7, "Ccedilla"}, {0x00C8, "Egrave"},
    {0x00C9, "Eacute"}, {0x00CA, "Ecircumflex"}, {0x00CB, "Edieresis"}, {0x00CC, "Igrave"},
    {0x00CD, "Iacute"}, {0x00CE, "Icircumflex"}, {0x00CF, "Idieresis"}, {0x00D0, "Eth"},
    {0x00D1, "Ntilde"}, {0x00D2, "Ograve"}, {0x00D3, "Oacute"}, {0x00D4, "Ocircumflex"},
    {0x00D5, "Otilde"}, {0x00D6, "Odieresis"}, {0x00D7, "multiply"}, {0x00D8, "Oslash"},
    {0x00D9, "Ugrave"}, {0x00DA, "Uacute"}, {0x00DB, "Ucircumflex"}, {0x00DC, "Udieresis"},
    {0x00DD, "Yacute"}, {0x00DE, "Thorn"}, {0x00DF, "germandbls"}, {0x00E0, "agrave"},
    {0x00E1, "aacute"}, {0x00E2, "acircumflex"}, {0x00E3, "atilde"}, {0x00E4, "adieresis"},
    {0x00E5, "aring"}, {0x00E6, "ae"}, {0x00E7, "ccedilla"}, {0x00E8, "egrave"},
    {0x00E9, "eacute"}, {0x00EA, "ecircumflex"}, {0x00EB, "edieresis"}, {0x00EC, "igrave"},
    {0x00ED, "iacute"}, {0x00EE, "icircumflex"}, {0x00EF, "idieresis"}, {0x00F0, "eth"},
    {0x00F1, "ntilde"}, {0x00F2, "ograve"}, {0x00F3, "oacute"}, {0x00F4, "ocircumflex"},
    {0x00F5, "otilde"}, {0x00F6, "odieresis"}, {0x00F7, "divide"}, {0x00F8, "oslash"},
    {0x00F9, "ugrave"}, {0x00FA, "uacute"}, {0x00FB, "ucircumflex"}, {0x00FC, "udieresis"},
    {0x00FD, "yacute"}, {0x00FE, "thorn"}, {0x00FF, "ydieresis"}, {0x0192, "florin"},
    {0x0393, "Gamma"}, {0x0398, "Theta"}, {0x03A3, "Sigma"}, {0x03A6, "Phi"}, {0x03B1, "alpha"},
    {0x03B4, "delta"}, {0x03B5, "epsilon"}, {0x03C0, "pi"}, {0x03C3, "sigma"}, {0x03C4, "tau"},
    {0x03C6, "phi"}, {0x2022, "bullet"}, {0x203C, "exclamdbl"}, {0x20A7, "peseta"},
    {0x2190, "arrowleft"}, {0x2191, "arrowup"}, {0x2192, "arrowright"}, {0x2193, "arrowdown"},
    {0x2194, "arrowboth"}, {0x2195, "arrowupdn"}, {0x21A8, "arrowupdnbse"}, {0x221A, "radical"},
    {0x221E, "infinity"}, {0x221F, "orthogonal"}, {0x2229, "intersection"},
    {0x2248, "approxequal"}, {0x2261, "equivalence"}, {0x2264, "lessequal"},
    {0x2265, "greaterequal"}, {0x2302, "house"}, {0x2310, "revlogicalnot"},
    {0x2320, "integraltp"}, {0x2321, "integralbt"}, {0x2500, "SF100000"}, {0x2502, "SF110000"},
    {0x250C, "SF010000"}, {0x2510, "SF030000"}, {0x2514, "SF020000"}, {0x2518, "SF040000"},
    {0x251C, "SF080000"}, {0x2524, "SF090000"}, {0x252C, "SF060000"}, {0x2534, "SF070000"},
    {0x253C, "SF050000"}, {0x2550, "SF430000"}, {0x2551, "SF240000"}, {0x2552, "SF510000"},
    {0x2553, "SF520000"}, {0x2554, "SF390000"}, {0x2555, "SF220000"}, {0x2556, "SF210000"},
    {0x2557, "SF250000"}, {0x2558, "SF500000"}, {0x2559, "SF490000"}, {0x255A, "SF380000"},
    {0x255B, "SF280000"}, {0x255C, "SF270000"}, {0x255D, "SF260000"}, {0x255E, "SF360000"},
    {0x255F, "SF370000"}, {0x2560, "SF420000"}, {0x2561, "SF190000"}, {0x2562, "SF200000"},
    {0x2563, "SF230000"}, {0x2564, "SF470000"}, {0x2565, "SF480000"}, {0x2566, "SF410000"},
    {0x2567, "SF450000"}, {0x2568, "SF460000"}, {0x2569, "SF400000"}, {0x256A, "SF540000"},
    {0x256B, "SF530000"}, {0x256C, "SF440000"}, {0x2580, "upblock"}, {0x2584, "dnblock"},
    {0x2588, "block"}, {0x258C, "lfblock"}, {0x2590, "rtblock"}, {0x2591, "ltshade"},
    {0x2592, "shade"}, {0x2593, "dkshade"}, {0x25A0, "filledbox"}, {0x25AC, "filledrect"},
    {0x25B2, "triagup"}, {0x25BA, "triagrt"}, {0x25BC, "triagdn"}, {0x25C4, "triaglf"},
    {0x25CB, "circle"}, {0x25D8, "invbullet"}, {0x25D9, "invcircle"}, {0x263A, "smileface"},
    {0x263B, "invsmileface"}, {0x263C, "sun"}, {0x2640, "female"}, {0x2642, "male"},
    {0x2660, "spade"}, {0x2663, "club"}, {0x2665, "heart"}, {0x2666, "diamond"},
    {0x266A, "musicalnote"}, {0x266B, "musicalnotedbl"},
};
// clang-format on

}  // namespace

// Looks c up in kAdobeNames and returns the listed name. Any character not listed, including those
// beyond the first plane, gets a name made from its code point, so every input yields some name.
std::string GlyphName(char32_t c) {
  // lower_bound finds the first row whose code point is not below c. The lambda compares a row
  // against the bare char32_t, so the search needs no key object of the row's own type.
  const auto found =
      std::lower_bound(std::begin(kAdobeNames), std::end(kAdobeNames), c,
                       [](const NamedCharacter& row, char32_t v) { return row.c < v; });
  // When c is absent, the search lands on the next listed row, so the code point must also match.
  // For example, U+00A0 lands on the U+00A1 row, fails this test and falls through to "uni00A0".
  if (found != std::end(kAdobeNames) && found->c == c) return std::string(found->name);
  // Sixteen bytes hold the longest result: "u", eight hexadecimal digits of a 32-bit value and the
  // terminator.
  char name[16];
  // Up to U+FFFF the digits are zero-padded to at least four, so U+2219 gives "uni2219". Above
  // that, "u" is followed by the unpadded digits, so U+1F600 gives "u1F600". The cast matches %X,
  // which expects an unsigned int.
  std::snprintf(name, sizeof name, c <= 0xFFFF ? "uni%04X" : "u%X", static_cast<unsigned>(c));
  // The char array becomes a std::string on return, copied up to the terminator snprintf wrote.
  return name;
}

}  // namespace fontbuild
