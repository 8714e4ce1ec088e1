// ShortString: the program's text type. At most 255 characters with the length kept alongside,
// like the length-prefixed strings of the system the program was written for. Every store cuts
// to the capacity; characters are code page 437 bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class ShortString {
 public:
  static constexpr std::size_t kMaxLength = 255;

  ShortString() = default;
  // Stores the first characters of text that fit into capacity (at most 255).
  ShortString(std::string_view text, std::size_t capacity = kMaxLength) { Assign(text, capacity); }
  ShortString(const char* text) : ShortString(std::string_view(text)) {}

  void Assign(std::string_view text, std::size_t capacity = kMaxLength);

  std::size_t Length() const { return length_; }
  bool Empty() const { return length_ == 0; }
  std::string_view View() const { return {chars_.data(), length_}; }
  std::string ToString() const { return std::string(View()); }

  // Character at 1-based position; positions outside the text give 0.
  std::uint8_t At(std::size_t position) const;

  // Joining keeps the first 255 characters (or capacity, when smaller).
  ShortString& Append(std::string_view text, std::size_t capacity = kMaxLength);
  ShortString& Append(const ShortString& text) { return Append(text.View()); }
  ShortString& Append(const char* text) { return Append(std::string_view(text)); }
  ShortString& Append(char c) { return Append(std::string_view(&c, 1)); }

  // Inserts text before 1-based position (positions past the end append); the result is cut to
  // capacity from its end.
  void Insert(std::string_view text, std::size_t position, std::size_t capacity = kMaxLength);
  // Deletes count characters from 1-based position; stops at the end of the text.
  void Delete(std::size_t position, std::size_t count);

  friend bool operator==(const ShortString& a, const ShortString& b) {
    return a.View() == b.View();
  }
  friend bool operator==(const ShortString& a, std::string_view b) { return a.View() == b; }
  // A string literal converts to both types above; this exact match keeps s == "text" valid.
  friend bool operator==(const ShortString& a, const char* b) { return a.View() == b; }

 private:
  std::array<char, kMaxLength> chars_{};
  std::uint8_t length_ = 0;
};

inline ShortString operator+(ShortString a, std::string_view b) { return a.Append(b); }
inline ShortString operator+(ShortString a, const ShortString& b) { return a.Append(b); }
inline ShortString operator+(ShortString a, const char* b) { return a.Append(b); }
inline ShortString operator+(ShortString a, const std::string& b) { return a.Append(b); }
