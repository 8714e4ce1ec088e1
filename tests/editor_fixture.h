// Runs the real program on the headless host in a fresh temporary directory, with helpers to
// read the screen and font memory back.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "editor/program.h"
#include "editor/screen_layout.h"
#include "pc/bios_data_area.h"
#include "pc/bios_keyboard.h"
#include "pc/display.h"
#include "pc/font_file.h"
#include "pc/key_codes.h"
#include "pc/machine.h"
#include "support/headless_host.h"

namespace key {
using pc::PcKey;
constexpr std::uint16_t Plain(PcKey k) { return pc::PlainKeyCode(k); }
constexpr std::uint16_t Shifted(PcKey k) { return pc::ShiftedKeyCode(k); }
inline constexpr std::uint16_t kEsc = Plain(PcKey::kEscape), kEnter = Plain(PcKey::kEnter);
inline constexpr std::uint16_t kSpace = Plain(PcKey::kSpace);
inline constexpr std::uint16_t kRight = Plain(PcKey::kRight), kLeft = Plain(PcKey::kLeft);
inline constexpr std::uint16_t kDown = Plain(PcKey::kDown), kUp = Plain(PcKey::kUp);
inline constexpr std::uint16_t kF1 = Plain(PcKey::kF1), kF2 = Plain(PcKey::kF2);
inline constexpr std::uint16_t kF3 = Plain(PcKey::kF3), kF4 = Plain(PcKey::kF4);
inline constexpr std::uint16_t kF5 = Plain(PcKey::kF5), kF6 = Plain(PcKey::kF6);
inline constexpr std::uint16_t kComma = Plain(PcKey::kComma), kLess = Shifted(PcKey::kComma);
inline constexpr std::uint16_t kPeriod = Plain(PcKey::kPeriod), kGreater = Shifted(PcKey::kPeriod);
inline constexpr std::uint16_t kMinus = Plain(PcKey::kMinus), kEquals = Plain(PcKey::kEquals);
inline constexpr std::uint16_t kPlus = Shifted(PcKey::kEquals);
inline constexpr std::uint16_t kKeypadMinus = Plain(PcKey::kKeypadMinus);
inline constexpr std::uint16_t kKeypadPlus = Plain(PcKey::kKeypadPlus);
inline constexpr std::uint16_t kBackspace = Plain(PcKey::kBackspace);
inline constexpr std::uint16_t kDelete = Plain(PcKey::kDelete), kHome = Plain(PcKey::kHome);
inline constexpr std::uint16_t kEnd = Plain(PcKey::kEnd);
inline constexpr std::uint8_t kLeftShift = pc::bda::kLeftShift, kRightShift = pc::bda::kRightShift;
// A printable character typed with no scan code of its own.
constexpr std::uint16_t Char(char c) { return static_cast<std::uint8_t>(c); }
// A code page 437 character above 7Fh, typed with scan code 0.
constexpr std::uint16_t Char(int code) { return static_cast<std::uint8_t>(code); }
}  // namespace key

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::ResetMachine();
    char pattern[] = "/tmp/runeloom-editor-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }

  void TearDown() override {
    EXPECT_EQ(host.Remaining(), 0u) << "the program ended before the whole script ran";
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(dir_, ignored);
  }

  // Runs the program to its end; the script must end it (Esc).
  int Run() {
    pc::ScopedHost attach(host);
    return RunProgram();
  }

  // Types the keys, then Esc, and runs the program.
  template <typename... Keys>
  int RunKeys(Keys... keys) {
    (host.Type(keys), ...);
    host.Type(key::kEsc);
    return Run();
  }

  // Checks the screen when the program next waits for a key.
  template <typename Check>
  void Expect(Check check) {
    host.Then(check);
  }

  // Screen and font readers, for checks outside the fixture too.
 public:
  static pc::DisplayCell Cell(int column, int row) {  // 1-based, as the program counts
    return pc::ReadDisplayCell(column - 1, row - 1);
  }

  // The left (half 0) or right (half 1) cell of a pixel of the edit grid, 1-based.
  static pc::DisplayCell GridCell(int column, int row, int half = 0) {
    return Cell(layout::kGridLeft + 2 * (column - 1) + half, layout::kGridTop + row - 1);
  }

  // The characters of columns first..last of a row, as code page 437 bytes.
  static std::string Text(int row, int first = 1, int last = 80) {
    std::string text;
    for (int column = first; column <= last; ++column)
      text.push_back(static_cast<char>(Cell(column, row).character));
    return text;
  }

  // The characters inside the frame of a row of the brelv.out log window.
  static std::string LogRow(int row) { return Text(row, layout::kLogLeft, layout::kLogRight); }

  // A log window row's expected text: the text, padded with blanks to the frame.
  static std::string Padded(std::string_view text) {
    std::string row(text);
    row.resize(layout::kLogWidth, ' ');
    return row;
  }

  static pc::Glyph Slot(std::uint8_t code) { return pc::ReadDisplayGlyph(code); }

  static pc::Glyph StandardGlyph(std::uint8_t code) {
    pc::Glyph rows{};
    const auto glyph = pc::StandardFont().Glyph(code);
    std::copy(glyph.begin(), glyph.end(), rows.begin());
    return rows;
  }

 protected:
  std::string LogFileBytes() const {
    std::ifstream in(dir_ / "brelv.out", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  void WriteLogFile(const std::string& bytes) const {
    std::ofstream(dir_ / "brelv.out", std::ios::binary) << bytes;
  }

  pc::HeadlessHost host;
  std::filesystem::path dir_;
  std::filesystem::path previous_;
};
