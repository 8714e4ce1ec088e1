// Number text: decimal text of integers, zero padding, and conversion of digit texts between
// bases 2 to 36. The conversion works the way the program always has: every digit contributes
// value × base^place with that product kept to 16 bits, and the sum is taken apart again by
// repeated division in floating point. It is exact for every digit text whose value is at most
// 65535, which covers everything the editor shows.
#pragma once

#include <array>
#include <cstdint>

#include "common/short_string.h"

// The digits of bases up to 36; position v (from 0) is the digit of value v.
inline constexpr std::array<char, 36> DigitChars = {
    '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H',
    'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z'};

// Decimal digits of value, most significant first, "-" in front when negative, no blanks.
ShortString NumberText(std::int32_t value);

// Puts "0" in front of text until it is width characters long; never shortens.
ShortString PadZeros(const ShortString& text, std::uint8_t width);

// NumberText(value) padded with zeros to width.
ShortString ZeroPadNumber(std::uint16_t value, std::uint8_t width);

// base to the power exponent, keeping the low 16 bits after every multiplication.
std::uint16_t IntPower(std::uint8_t base, std::uint8_t exponent);

// Rewrites digits (base sourceBase, letters in either case) in base targetBase with upper-case
// letters. Gives the empty text when a base is outside 2..36 or a character is not a digit of
// sourceBase, and "0" for any text that reads as zero: zeros, optionally preceded by spaces,
// then one sign, then one "$".
ShortString ConvertBase(std::uint8_t sourceBase, std::uint8_t targetBase,
                        const ShortString& digits);
