// ConvertBase against an independent conversion in integer arithmetic. The input is a source
// base, a target base and a digit text. Acceptable text (both bases 2..36, every character a
// digit of the source base in either case) converts by the program's rule: digit i of n adds
// digit × source^(n - i), that term and each power kept to 16 bits, and the sum is written in
// the target base with upper-case letters; for text whose value is at most 65535 no term wraps,
// so that is the exact conversion of the value. Text that reads as zero (spaces, then one sign,
// then one "$", then one or more "0") gives "0"; anything else gives the empty text.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "numtext/number_text.h"

namespace {

constexpr unsigned kLowestBase = 2, kHighestBase = 36;
constexpr std::uint64_t kTermModulus = 1u << 16;
constexpr std::uint64_t kExactLimit = 65535;
constexpr char kUpperDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

int DigitOf(char c, unsigned base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'A' && c <= 'Z') value = c - 'A' + 10;
  if (c >= 'a' && c <= 'z') value = c - 'a' + 10;
  return value < static_cast<int>(base) ? value : -1;
}

bool ReadsAsZero(std::string_view text) {
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return false;
  if (text[i] == '+' || text[i] == '-') ++i;
  if (i < text.size() && text[i] == '$') ++i;
  return i < text.size() && text.find_first_not_of('0', i) == std::string_view::npos;
}

std::uint64_t PowerMod16(std::uint64_t base, std::size_t exponent) {
  std::uint64_t result = 1;
  for (std::size_t i = 0; i < exponent; ++i) result = result * base % kTermModulus;
  return result;
}

// The digits by repeated division: none for zero.
std::string Digits(std::uint64_t value, unsigned base) {
  std::string digits;
  for (; value != 0; value /= base) digits.insert(digits.begin(), kUpperDigits[value % base]);
  return digits;
}

std::string Expected(unsigned source, unsigned target, std::string_view text) {
  const bool basesOk = source >= kLowestBase && source <= kHighestBase && target >= kLowestBase &&
                       target <= kHighestBase;
  if (!basesOk) return {};
  if (ReadsAsZero(text)) return "0";
  std::uint64_t sum = 0;
  std::uint64_t value = 0;  // the exact value, held at the limit once past it
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int digit = DigitOf(text[i], source);
    if (digit < 0) return {};
    sum +=
        static_cast<std::uint64_t>(digit) * PowerMod16(source, text.size() - 1 - i) % kTermModulus;
    value = std::min<std::uint64_t>(value * source + static_cast<std::uint64_t>(digit),
                                    kExactLimit + 1);
  }
  const std::string result = Digits(sum, target);
  // Within the exact range the rule is plain base conversion (the empty text has no value).
  if (!text.empty() && value <= kExactLimit && result != Digits(value, target)) {
    fuzz::Fail("the term rule and the exact value disagree for %s", std::string(text).c_str());
  }
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ByteReader input(data, size);
  const unsigned source = input.Byte();
  const unsigned target = input.Byte();
  const std::string text = input.Bytes(ShortString::kMaxLength);
  const ShortString result = ConvertBase(static_cast<std::uint8_t>(source),
                                         static_cast<std::uint8_t>(target), ShortString(text));
  const std::string expected = Expected(source, target, text);
  if (result.View() != expected) {
    fuzz::Fail("ConvertBase(%u, %u, \"%s\") = \"%s\", expected \"%s\"", source, target,
               fuzz::Printable(text).c_str(), fuzz::Printable(result.ToString()).c_str(),
               expected.c_str());
  }
  return 0;
}
