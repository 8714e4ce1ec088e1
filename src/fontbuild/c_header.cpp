// The glyphs as a C header: one array, usable from C and C++ alike, whatever its name.
#include <algorithm>
#include <array>
#include <string_view>

#include "fontbuild/format_writers.h"
#include "utf8/utf8.h"

namespace fontbuild {
namespace {

// Words a C or C++ compiler takes for something other than a name: the keywords of C23 and
// C++23, C++'s alternative operators, and the macros GCC defines in its default modes.
constexpr auto kReservedWords = std::to_array<std::string_view>({
    "_Alignas",
    "_Alignof",
    "_Atomic",
    "_BitInt",
    "_Bool",
    "_Complex",
    "_Decimal128",
    "_Decimal32",
    "_Decimal64",
    "_Generic",
    "_Imaginary",
    "_Noreturn",
    "_Pragma",
    "_Static_assert",
    "_Thread_local",
    "alignas",
    "alignof",
    "and",
    "and_eq",
    "asm",
    "auto",
    "bitand",
    "bitor",
    "bool",
    "break",
    "case",
    "catch",
    "char",
    "char16_t",
    "char32_t",
    "char8_t",
    "class",
    "co_await",
    "co_return",
    "co_yield",
    "compl",
    "concept",
    "const",
    "const_cast",
    "consteval",
    "constexpr",
    "constinit",
    "continue",
    "decltype",
    "default",
    "delete",
    "do",
    "double",
    "dynamic_cast",
    "else",
    "enum",
    "explicit",
    "export",
    "extern",
    "false",
    "float",
    "for",
    "friend",
    "goto",
    "i386",
    "if",
    "inline",
    "int",
    "linux",
    "long",
    "mutable",
    "namespace",
    "new",
    "noexcept",
    "not",
    "not_eq",
    "nullptr",
    "operator",
    "or",
    "or_eq",
    "private",
    "protected",
    "public",
    "register",
    "reinterpret_cast",
    "restrict",
    "return",
    "short",
    "signed",
    "sizeof",
    "static",
    "static_assert",
    "static_cast",
    "struct",
    "switch",
    "template",
    "this",
    "thread_local",
    "throw",
    "true",
    "try",
    "typedef",
    "typeid",
    "typename",
    "typeof",
    "typeof_unqual",
    "union",
    "unix",
    "unsigned",
    "using",
    "virtual",
    "void",
    "volatile",
    "wchar_t",
    "while",
    "xor",
    "xor_eq",
});
// Appended to a name that is one of the reserved words, so "int" becomes "int_font".
constexpr std::string_view kSymbolSuffix = "_font";
// Put before a name that cannot start an identifier, so "8x16" becomes "font_8x16" and an empty
// name becomes "font_".
constexpr std::string_view kDigitPrefix = "font_";

// Only ASCII counts, and the underscore counts as a letter because a C name may start with one.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsLetterOrDigit(char c) { return IsLetter(c) || (c >= '0' && c <= '9'); }

// The character in a comment, when it can stand there: not a control.
std::string CommentCharacter(const OutGlyph& glyph) {
  // A glyph with no character of its own gets no text at all. Any other glyph gets " U+" and its
  // code in hexadecimal, then a space and the character itself. The character is left out when it
  // is a space, a C0 control, DEL or a C1 control (0x80..0x9F), so a control byte never goes into
  // the header.
  if (glyph.characters.empty()) return "";
  const char32_t c = glyph.characters.front();
  std::string text = " U+" + Hex(static_cast<unsigned>(c), 4);
  if (c > 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) {
    text += " ";
    utf8::Append(text, c);
  }
  return text;
}

// A comment's text: nothing in it may end the comment.
std::string CommentText(std::string text) {
  for (std::size_t at = text.find("*/"); at != std::string::npos; at = text.find("*/", at))
    text.replace(at, 2, "* /");
  return text;
}

}  // namespace

// Checks only the shape of the name: it must be non-empty, start with a letter or underscore, and
// hold only ASCII letters, digits and underscores. Reserved words pass here; UsableSymbol deals
// with them.
bool IsCIdentifier(std::string_view name) {
  return !name.empty() && IsLetter(name[0]) &&
         std::all_of(name.begin(), name.end(), IsLetterOrDigit);
}

// The match is exact and case-sensitive, so "Int" stays as it is.
std::string UsableSymbol(std::string identifier) {
  if (std::find(kReservedWords.begin(), kReservedWords.end(), identifier) != kReservedWords.end())
    identifier += kSymbolSuffix;
  return identifier;
}

std::string SymbolFromPath(std::string_view path) {
  // When the path has no '/', find_last_of returns npos, and npos + 1 wraps to 0, so the whole
  // path is kept. The name is then cut at its first '.', so "dir/my-font.v2.psf" gives "my-font",
  // which becomes "my_font". Each non-ASCII byte becomes its own '_'.
  std::string_view name = path.substr(path.find_last_of('/') + 1);
  name = name.substr(0, name.find('.'));
  std::string symbol;
  for (const char c : name) symbol.push_back(IsLetterOrDigit(c) ? c : '_');
  if (!IsCIdentifier(symbol)) symbol.insert(0, kDigitPrefix);
  return UsableSymbol(symbol);
}

std::string CHeader(const BuiltFont& font, const FontFileOptions& options) {
  const std::vector<OutGlyph> glyphs = FontGlyphs(font);
  std::string guard = "RUNELOOM_FONT_";
  // The include guard upper-cases only ASCII lowercase letters and keeps every other character, so
  // the symbol "my_font" gives RUNELOOM_FONT_MY_FONT.
  for (const char c : options.symbol)
    guard.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c);
  std::string out = "/* " + CommentText(options.names.family) +
                    ": an 8 x 16 font built by runeloom-font: 16 rows per code, top row first,\n"
                    "   bit 7 the leftmost pixel. */\n";
  if (!options.names.copyright.empty()) {
    out += "/* " + CommentText(options.names.copyright) + " */\n";
  }
  out += "#ifndef " + guard + "\n#define " + guard + "\n\nstatic const unsigned char " +
         options.symbol + "[" + std::to_string(glyphs.size()) + "][16] = {\n";
  // Each glyph becomes one initializer line: its 16 rows as two-digit hex bytes, followed by a
  // comment naming its code and, where it has one, its character.
  for (const OutGlyph& glyph : glyphs) {
    out += "    {";
    for (std::size_t row = 0; row < glyph.rows.size(); ++row) {
      out += (row == 0 ? "0x" : ", 0x") + Hex(glyph.rows[row], 2);
    }
    out += "}, /* " + Hex(static_cast<unsigned>(glyph.code), 2) + "h" + CommentCharacter(glyph) +
           " */\n";
  }
  return out + "};\n\n#endif\n";
}

}  // namespace fontbuild
