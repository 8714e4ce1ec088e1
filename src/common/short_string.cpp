/*
 * Implements ShortString's cutting edits. Every store is limited to the smaller of capacity and
 * 255, and Insert builds the joined text in a std::string and then passes it to Assign, so one cut
 * rule covers both.
 */
#include "common/short_string.h"

#include <algorithm>
#include <cstring>

namespace {
std::size_t LimitOf(std::size_t capacity) { return std::min(capacity, ShortString::kMaxLength); }
}  // namespace

void ShortString::Assign(std::string_view text, std::size_t capacity) {
  const std::size_t n = std::min(text.size(), LimitOf(capacity));
  // The guard keeps the null pointer of a default empty view away from memmove, which needs valid
  // pointers even for a count of zero.
  if (n > 0) std::memmove(chars_.data(), text.data(), n);
  length_ = static_cast<std::uint8_t>(n);
}

std::uint8_t ShortString::At(std::size_t position) const {
  if (position < 1 || position > length_) return 0;
  return static_cast<std::uint8_t>(chars_[position - 1]);
}

ShortString& ShortString::Append(std::string_view text, std::size_t capacity) {
  const std::size_t limit = LimitOf(capacity);
  // A capacity below the current length cuts the existing text: 8 characters appended into
  // capacity 6 leave 6.
  if (length_ >= limit) {
    length_ = static_cast<std::uint8_t>(limit);
    return *this;
  }
  const std::size_t n = std::min(text.size(), limit - length_);
  if (n > 0) std::memmove(chars_.data() + length_, text.data(), n);
  length_ = static_cast<std::uint8_t>(length_ + n);
  return *this;
}

void ShortString::Insert(std::string_view text, std::size_t position, std::size_t capacity) {
  std::string joined(View());
  const std::size_t at = position < 1 ? 0 : std::min(position - 1, joined.size());
  joined.insert(at, text);
  Assign(joined, capacity);
}

void ShortString::Delete(std::size_t position, std::size_t count) {
  if (position < 1 || position > length_) return;
  const std::size_t at = position - 1;
  const std::size_t n = std::min(count, length_ - at);
  // Shifts the tail left over the deleted span. For "abcdef" at 3 with count 2, at = 2 and n = 2,
  // so "ef" moves to index 2 and the result is "abef".
  std::memmove(chars_.data() + at, chars_.data() + at + n, length_ - at - n);
  length_ = static_cast<std::uint8_t>(length_ - n);
}
