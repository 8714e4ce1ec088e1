/*
 * Checks the number-text functions against fixed strings and against ExactDigits, a separate base
 * writer. ConvertBase runs through one parameterised fixture whose case sets cover plain
 * conversions, the forms read as zero, rejected characters, bases out of range and terms that wrap
 * at 16 bits. A sweep then compares it with ExactDigits for every value from 0 to 65535 in several
 * base pairs. NumberText, PadZeros, ZeroPadNumber and IntPower have table tests of their own.
 */
#include "numtext/number_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

namespace {

// Exact digits of value in base, upper case, written independently of the code under test.
std::string ExactDigits(unsigned value, unsigned base) {
  // Division yields the least significant digit first, so each digit is inserted at the front; the
  // do-while makes value 0 give "0".
  static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string text;
  do {
    text.insert(text.begin(), kDigits[value % base]);
    value /= base;
  } while (value != 0);
  return text;
}

struct ConvertCase {
  int source;
  int target;
  std::string digits;
  std::string expected;
};

// gtest finds this PrintTo for ConvertCase, so a failing parameter is named by its bases and
// digits rather than raw bytes.
void PrintTo(const ConvertCase& c, std::ostream* os) {
  *os << c.source << "->" << c.target << " \"" << c.digits << "\"";
}

class ConvertBaseCases : public testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertBaseCases, GivesExpectedText) {
  const ConvertCase& c = GetParam();
  EXPECT_EQ(ConvertBase(static_cast<std::uint8_t>(c.source), static_cast<std::uint8_t>(c.target),
                        ShortString(c.digits))
                .ToString(),
            c.expected);
}

// Leading zeros add nothing whatever their wrapped power, so in the 255-character case only the
// final "255" counts.
INSTANTIATE_TEST_SUITE_P(
    ConvertBaseDigits, ConvertBaseCases,
    testing::Values(ConvertCase{10, 16, "255", "FF"}, ConvertCase{10, 16, "10", "A"},
                    ConvertCase{10, 16, "007", "7"}, ConvertCase{10, 16, "65535", "FFFF"},
                    ConvertCase{16, 10, "ff", "255"}, ConvertCase{16, 10, "FF", "255"},
                    ConvertCase{10, 2, "5", "101"}, ConvertCase{16, 2, "A", "1010"},
                    ConvertCase{2, 10, std::string(16, '1'), "65535"},
                    ConvertCase{36, 10, "Z", "35"}, ConvertCase{10, 36, "35", "Z"},
                    ConvertCase{36, 36, "zz", "ZZ"},
                    // The longest text, almost all leading zeros.
                    ConvertCase{10, 16, std::string(252, '0') + "255", "FF"}));

// The zero form is checked before the digits or the base. Spaces, sign and "$" pass only in that
// order and only before zeros; any other arrangement goes on to the digit check and is rejected.
INSTANTIATE_TEST_SUITE_P(
    ConvertBaseZero, ConvertBaseCases,
    testing::Values(ConvertCase{10, 16, "0", "0"}, ConvertCase{10, 16, "000", "0"},
                    ConvertCase{10, 16, " 0", "0"}, ConvertCase{10, 16, "   00", "0"},
                    ConvertCase{10, 16, "-0", "0"}, ConvertCase{10, 16, "+0", "0"},
                    ConvertCase{10, 16, "$0", "0"}, ConvertCase{10, 16, "-$00", "0"},
                    ConvertCase{10, 16, "  +$0", "0"},
                    // Zero is recognised before any digit is checked against the base.
                    ConvertCase{2, 16, "-$0", "0"},
                    // Wrong order, doubled marks, or anything after the zeros.
                    ConvertCase{10, 16, "$-0", ""}, ConvertCase{10, 16, "--0", ""},
                    ConvertCase{10, 16, "+-0", ""}, ConvertCase{10, 16, "$$0", ""},
                    ConvertCase{10, 16, "- 0", ""}, ConvertCase{10, 16, "0 ", ""},
                    ConvertCase{10, 16, "00A", ""},
                    // Marks without any zero.
                    ConvertCase{10, 16, "", ""}, ConvertCase{10, 16, " ", ""},
                    ConvertCase{10, 16, "-", ""}, ConvertCase{10, 16, "-$", ""}));

// Outside the zero form, spaces, signs and "$" are plain non-digits, and a letter in either case
// passes only if it is a digit of the source base.
INSTANTIATE_TEST_SUITE_P(
    ConvertBaseRejected, ConvertBaseCases,
    testing::Values(ConvertCase{10, 16, "12a", ""}, ConvertCase{10, 16, "1 2", ""},
                    ConvertCase{10, 16, " 1", ""}, ConvertCase{10, 16, "-1", ""},
                    ConvertCase{10, 16, "+1", ""}, ConvertCase{10, 16, "$1", ""},
                    ConvertCase{2, 16, "102", ""}, ConvertCase{16, 10, "G", ""},
                    ConvertCase{16, 10, "g", ""},
                    // Bytes next to the digit and letter ranges, and one above 7Fh.
                    ConvertCase{36, 10, "/", ""}, ConvertCase{36, 10, ":", ""},
                    ConvertCase{36, 10, "@", ""}, ConvertCase{36, 10, "[", ""},
                    ConvertCase{36, 10, "`", ""}, ConvertCase{36, 10, "{", ""},
                    ConvertCase{36, 10, "\xC1", ""}, ConvertCase{36, 10, "1\xE1", ""}));

// Both bases are checked before the zero form, so even "0" gives the empty text with base 0, 1 or
// 37, while 2 and 36 are accepted.
INSTANTIATE_TEST_SUITE_P(ConvertBaseBases, ConvertBaseCases,
                         testing::Values(ConvertCase{1, 16, "0", ""}, ConvertCase{10, 37, "5", ""},
                                         ConvertCase{0, 16, "1", ""}, ConvertCase{16, 1, "1", ""},
                                         ConvertCase{37, 10, "0", ""}, ConvertCase{10, 0, "0", ""},
                                         ConvertCase{2, 2, "1", "1"},
                                         ConvertCase{36, 2, "1", "1"}));

// Each term value × base^place is kept to 16 bits, so texts worth more than 65535 wrap per term.
INSTANTIATE_TEST_SUITE_P(
    ConvertBaseSixteenBitTerms, ConvertBaseCases,
    testing::Values(ConvertCase{10, 10, "65536", "65536"},    // every term still fits
                    ConvertCase{10, 10, "100000", "34464"},   // 100000 mod 65536
                    ConvertCase{16, 10, "10000", ""},         // 16^4 wraps: sum 0, no digits
                    ConvertCase{16, 10, "1FFFF", "65535"},    // leading 1 vanishes
                    ConvertCase{10, 10, "99999", "34463"}));  // 90000 wraps to 24464

struct BasePair {
  unsigned source;
  unsigned target;
};

// Each value, written in the source base, must come back exactly as ExactDigits writes it in the
// target base. 8 to 3 tests a pair with no power relation, and 16 to 16 tests the identity. ASSERT
// stops a pair at its first mismatch instead of reporting thousands.
TEST(ConvertBaseSweep, MatchesExactConversionForEverySixteenBitValue) {
  constexpr BasePair kPairs[] = {{10, 16}, {10, 2},  {16, 10}, {10, 36},
                                 {2, 10},  {36, 10}, {8, 3},   {16, 16}};
  for (const BasePair& pair : kPairs) {
    for (unsigned v = 0; v <= 0xFFFF; ++v) {
      const std::string source = ExactDigits(v, pair.source);
      const ShortString got =
          ConvertBase(static_cast<std::uint8_t>(pair.source),
                      static_cast<std::uint8_t>(pair.target), ShortString(source));
      ASSERT_EQ(got.ToString(), ExactDigits(v, pair.target))
          << pair.source << "->" << pair.target << " of " << source;
    }
  }
}

// Decimal text of 0 to 255 is converted to hex, padded to two and compared with what %02X prints.
TEST(ConvertBaseSweep, ValuesPanelHexIsTwoUpperCaseDigits) {
  for (int v = 0; v <= 255; ++v) {
    char expected[3];
    std::snprintf(expected, sizeof expected, "%02X", static_cast<unsigned>(v));
    ASSERT_EQ(PadZeros(ConvertBase(10, 16, NumberText(v)), 2).ToString(), expected) << v;
  }
}

// INT32_MIN has a magnitude, 2147483648, that no int32_t holds, so it checks the unsigned
// negation.
TEST(NumberTextTest, WritesDecimalWithSignAndNoBlanks) {
  struct Case {
    std::int32_t value;
    const char* expected;
  };
  constexpr Case kCases[] = {{0, "0"},
                             {7, "7"},
                             {10, "10"},
                             {255, "255"},
                             {-5, "-5"},
                             {-10, "-10"},
                             {INT32_MAX, "2147483647"},
                             {INT32_MIN, "-2147483648"}};
  for (const Case& c : kCases) EXPECT_EQ(NumberText(c.value).ToString(), c.expected) << c.value;
}

// Widths at or below the digit count, 0 included, leave the text whole; 65535 at width 6 gets one
// zero.
TEST(ZeroPadNumberTest, PadsToWidthWithoutShortening) {
  struct Case {
    std::uint16_t value;
    std::uint8_t width;
    const char* expected;
  };
  constexpr Case kCases[] = {{7, 3, "007"},     {0, 3, "000"}, {255, 3, "255"},
                             {1234, 3, "1234"}, {5, 0, "5"},   {65535, 6, "065535"}};
  for (const Case& c : kCases) {
    EXPECT_EQ(ZeroPadNumber(c.value, c.width).ToString(), c.expected)
        << c.value << " width " << int{c.width};
  }
}

// PadZeros counts characters and ignores their meaning, so "-1" gets its zeros in front of the
// sign; width 255 from empty checks the longest result.
TEST(PadZerosTest, PutsZerosInFrontUpToWidth) {
  struct Case {
    const char* text;
    std::uint8_t width;
    const char* expected;
  };
  constexpr Case kCases[] = {{"", 2, "00"},     {"A", 2, "0A"},    {"FF", 2, "FF"},
                             {"ABC", 2, "ABC"}, {"-1", 4, "00-1"}, {"x", 0, "x"}};
  for (const Case& c : kCases) {
    EXPECT_EQ(PadZeros(c.text, c.width).ToString(), c.expected)
        << c.text << " width " << int{c.width};
  }
  EXPECT_EQ(PadZeros("", 255).ToString(), std::string(255, '0'));
}

// Cutting each product to 16 bits makes 16^4 and 2^16 give 0, and 10^5 give 100000 - 65536 =
// 34464. 36 has the factor 4, so from 36^8 on every power is 0. Exponent 0 gives 1 even for base
// 0.
TEST(IntPowerTest, KeepsLowSixteenBits) {
  struct Case {
    std::uint8_t base;
    std::uint8_t exponent;
    std::uint16_t expected;
  };
  constexpr Case kCases[] = {{10, 0, 1},      {0, 0, 1},
                             {16, 3, 4096},   {16, 4, 0},
                             {2, 15, 32768},  {2, 16, 0},
                             {10, 5, 34464},  {3, 11, 177147 % 65536},
                             {255, 2, 65025}, {255, 3, 16581375 % 65536},
                             {36, 254, 0}};
  for (const Case& c : kCases) {
    EXPECT_EQ(IntPower(c.base, c.exponent), c.expected) << int{c.base} << "^" << int{c.exponent};
  }
}

}  // namespace
