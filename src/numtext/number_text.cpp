#include "numtext/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

constexpr std::uint8_t kLowestBase = 2;
constexpr std::uint8_t kHighestBase = 36;

// Turns a..z into A..Z; every other byte stays as it is.
char UpperCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// True when text is one or more "0", optionally preceded, in this order, by any number of
// spaces, one "+" or "-", and one "$".
bool ReadsAsZero(const ShortString& text) {
  std::size_t position = 1;
  while (text.At(position) == ' ') ++position;
  if (text.At(position) == '+' || text.At(position) == '-') ++position;
  if (text.At(position) == '$') ++position;
  if (text.At(position) != '0') return false;
  while (text.At(position) == '0') ++position;
  return position > text.Length();
}

// Value of c as a digit, searching DigitChars from position 0 upward; -1 when c is no digit.
int DigitValue(char c) {
  const char wanted = UpperCase(c);
  for (std::size_t v = 0; v < DigitChars.size(); ++v) {
    if (UpperCase(DigitChars[v]) == wanted) return static_cast<int>(v);
  }
  return -1;
}

}  // namespace

ShortString NumberText(std::int32_t value) {
  // The magnitude is taken in unsigned arithmetic so that -2^31 has one too.
  std::uint32_t magnitude = static_cast<std::uint32_t>(value);
  if (value < 0) magnitude = 0u - magnitude;
  ShortString text;
  do {
    text.Insert(std::string_view(&DigitChars[magnitude % 10], 1), 1);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) text.Insert("-", 1);
  return text;
}

ShortString PadZeros(const ShortString& text, std::uint8_t width) {
  ShortString padded = text;
  while (padded.Length() < width) padded.Insert("0", 1);
  return padded;
}

ShortString ZeroPadNumber(std::uint16_t value, std::uint8_t width) {
  return PadZeros(NumberText(value), width);
}

std::uint16_t IntPower(std::uint8_t base, std::uint8_t exponent) {
  std::uint16_t result = 1;
  for (std::uint8_t i = 0; i < exponent; ++i) result = static_cast<std::uint16_t>(result * base);
  return result;
}

ShortString ConvertBase(std::uint8_t sourceBase, std::uint8_t targetBase,
                        const ShortString& digits) {
  if (sourceBase < kLowestBase || sourceBase > kHighestBase || targetBase < kLowestBase ||
      targetBase > kHighestBase) {
    return {};
  }
  if (ReadsAsZero(digits)) return ShortString("0");

  // Each term is value × sourceBase^place taken to 16 bits; the sum of at most 255 of them stays
  // far below 2^53, so the accumulator holds it exactly.
  const std::size_t n = digits.Length();
  double accumulator = 0;
  for (std::size_t i = 1; i <= n; ++i) {
    const int value = DigitValue(static_cast<char>(digits.At(i)));
    if (value < 0 || value >= sourceBase) return {};
    const auto place = static_cast<std::uint8_t>(n - i);
    accumulator += static_cast<std::uint16_t>(value * IntPower(sourceBase, place));
  }

  ShortString result;
  while (accumulator != 0) {
    accumulator /= targetBase;
    const double fraction = accumulator - std::trunc(accumulator);
    // The fraction is k / targetBase for the next digit k, up to a rounding error far below
    // 1 / (2 × targetBase), so rounding recovers k: the product is never negative and never
    // near a half, so adding one half and cutting rounds it as lround would, without the maths
    // library, the one thing runeloom linked it for (one library less to load at every start).
    // The clamp only keeps the index inside the table should rounding ever reach targetBase.
    const auto digit = static_cast<long>(fraction * targetBase + 0.5);
    const auto index = static_cast<std::size_t>(std::clamp(digit, 0L, targetBase - 1L));
    result.Insert(std::string_view(&DigitChars[index], 1), 1);
    accumulator -= fraction;
  }
  return result;
}
