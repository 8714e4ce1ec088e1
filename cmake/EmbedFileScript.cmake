# Turns the bytes of INPUT into a C++ source defining SYMBOL() as a span over them.
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n" bytes "${bytes}")
file(
  WRITE ${OUTPUT}
  "// Generated from ${INPUT}; do not edit.\n#include <cstddef>\n#include <span>\n\n"
  "namespace pc {\nnamespace {\nconstexpr unsigned char kData[${size}] = {\n${bytes}\n};\n}  // namespace\n\n"
  "std::span<const unsigned char> ${SYMBOL}() { return {kData, ${size}}; }\n}  // namespace pc\n")
