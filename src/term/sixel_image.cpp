#include "term/sixel_image.h"

#include <array>

namespace terminal {
namespace {

// DCS with P1 9 (square pixels) and P2 1 (pixels not drawn stay as they are), then the raster
// attributes: square pixels again, and the picture's width and height.
constexpr std::string_view kStart = "\x1bP9;1q\"1;1;";
constexpr std::string_view kEnd = "\x1b\\";
constexpr int kBandHeight = 6;
constexpr char kSixelBase = '?';    // 3Fh plus the six bits, top row in bit 0
constexpr int kShortestRepeat = 4;  // "!4x" is shorter than "xxxx"
constexpr int kPercent = 100;
constexpr int kChannelMax = 255;

// The colour registers: 1 the foreground, 2 the background.
struct Register {
  int number;
  bool lit;
};
constexpr std::array<Register, 2> kRegisters{{{1, true}, {2, false}}};

// "#n;2;r;g;b": the register defined in RGB, each channel in percent.
void AppendColour(std::string& out, int number, std::uint32_t rgb) {
  out += '#';
  out += std::to_string(number);
  out += ";2";
  for (const int shift : {16, 8, 0}) {
    const int channel = static_cast<int>((rgb >> shift) & 0xFF);
    out += ';';
    out += std::to_string((channel * kPercent + kChannelMax / 2) / kChannelMax);
  }
}

void AppendRun(std::string& out, char sixel, int count) {
  if (count >= kShortestRepeat) {
    out += '!';
    out += std::to_string(count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

// One register's sixels across one band, runs compressed, empty sixels at the end left off.
// Empty when the register has no pixel in the band.
std::string BandRow(const TwoColourPicture& picture, int top, bool lit) {
  std::string row;
  char runSixel = 0;
  int runLength = 0;
  int pendingEmpty = 0;  // empty sixels written only once something follows them
  for (int x = 0; x < picture.width; ++x) {
    int bits = 0;
    for (int dy = 0; dy < kBandHeight && top + dy < picture.height; ++dy)
      if (picture.Lit(x, top + dy) == lit) bits |= 1 << dy;
    const char sixel = static_cast<char>(kSixelBase + bits);
    if (runLength > 0 && sixel == runSixel) {
      ++runLength;
      continue;
    }
    if (runLength > 0) {
      if (runSixel == kSixelBase) {
        pendingEmpty += runLength;
      } else {
        AppendRun(row, kSixelBase, pendingEmpty);
        pendingEmpty = 0;
        AppendRun(row, runSixel, runLength);
      }
    }
    runSixel = sixel;
    runLength = 1;
  }
  if (runLength > 0 && runSixel != kSixelBase) {
    AppendRun(row, kSixelBase, pendingEmpty);
    AppendRun(row, runSixel, runLength);
  }
  return row;
}

}  // namespace

std::string SixelImage(const TwoColourPicture& picture) {
  std::string out(kStart);
  out += std::to_string(picture.width) + ';' + std::to_string(picture.height);
  AppendColour(out, kRegisters[0].number, picture.foreground);
  AppendColour(out, kRegisters[1].number, picture.background);
  for (int top = 0; top < picture.height; top += kBandHeight) {
    if (top > 0) out += '-';  // next band
    bool first = true;
    for (const Register& colour : kRegisters) {
      const std::string row = BandRow(picture, top, colour.lit);
      if (row.empty()) continue;
      if (!first) out += '$';  // back to the band's start
      first = false;
      out += '#';
      out += std::to_string(colour.number);
      out += row;
    }
  }
  out += kEnd;
  return out;
}

}  // namespace terminal
