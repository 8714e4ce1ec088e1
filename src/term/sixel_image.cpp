#include "term/sixel_image.h"

#include <algorithm>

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

constexpr int kForegroundRegister = 1;
constexpr int kBackgroundRegister = 2;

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

// The whole band in one colour, down to the picture's last row.
std::string FullBand(const TwoColourPicture& picture, int top) {
  const int rows = std::min(kBandHeight, picture.height - top);
  std::string run;
  AppendRun(run, static_cast<char>(kSixelBase + (1 << rows) - 1), picture.width);
  return run;
}

}  // namespace

// Each band is painted in the background first, in one run, then the lit pixels over it: a
// pixel takes the colour painted last.
std::string SixelImage(const TwoColourPicture& picture) {
  std::string out(kStart);
  out += std::to_string(picture.width) + ';' + std::to_string(picture.height);
  AppendColour(out, kForegroundRegister, picture.foreground);
  AppendColour(out, kBackgroundRegister, picture.background);
  for (int top = 0; top < picture.height; top += kBandHeight) {
    if (top > 0) out += '-';  // next band
    out += '#' + std::to_string(kBackgroundRegister) + FullBand(picture, top);
    const std::string lit = BandRow(picture, top, true);
    if (!lit.empty()) out += "$#" + std::to_string(kForegroundRegister) + lit;  // back, over it
  }
  out += kEnd;
  return out;
}

}  // namespace terminal
