/*
 * Checks the sixel encoder by decoding its output as a terminal would. Decode replays register
 * selections, carriage returns, band changes and repeat counts, and records for each pixel the
 * registers painted on it in order. The first test needs every pixel's last register to be 1 where
 * lit and 2 where not, with none painted outside the picture, over heights that are and are not
 * multiples of six. The second pins the colour definitions and the run-compressed text.
 */
#include "term/sixel_image.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace terminal {
namespace {

// Fills lit row by row, y outer and x inner, with foreground 0x000000 and background 0xAAAAAA.
TwoColourPicture Picture(int width, int height, auto lit) {
  TwoColourPicture picture{width, height, {}, 0x000000, 0xAAAAAA};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.lit.push_back(lit(x, y) ? 1 : 0);
  return picture;
}

// What a terminal paints from the image: the register each pixel was painted with, as many
// rows as the bands reach (0: untouched), and how often a pixel was painted.
struct Painted {
  int width = 0, height = 0;
  std::map<std::pair<int, int>, std::vector<int>> pixels;  // (x, y): registers in order
};

Painted Decode(const std::string& image) {
  Painted painted;
  const std::string start = "\x1bP9;1q\"1;1;";
  EXPECT_TRUE(image.starts_with(start));
  EXPECT_TRUE(image.ends_with("\x1b\\"));
  std::size_t at = start.size();
  painted.width = std::stoi(image.substr(at));
  at = image.find(';', at) + 1;
  painted.height = std::stoi(image.substr(at));
  int x = 0, band = 0, colour = 0;
  while (at < image.size() - 2) {
    const char c = image[at];
    // A '#' runs over every digit and ';' after it, so a whole colour definition such as
    // "#2;2;67;67;67" is consumed at once, and its first number becomes the selected register.
    if (c == '#') {
      std::size_t end = at + 1;
      while (std::isdigit(static_cast<unsigned char>(image[end])) || image[end] == ';') ++end;
      colour = std::stoi(image.substr(at + 1));
      at = end;
      continue;
    }
    if (c == '$') {
      x = 0;
    } else if (c == '-') {
      x = 0;
      ++band;
    } else if (c == '!' || (c >= '?' && c <= '~')) {
      int count = 1;
      // For "!20~" the count is 20 and at is left on '~', so the sixel is read from the character
      // after the digits.
      if (c == '!') {
        count = std::stoi(image.substr(at + 1));
        while (std::isdigit(static_cast<unsigned char>(image[at + 1]))) ++at;
        ++at;
      }
      const int bits = image[at] - '?';
      for (int n = 0; n < count; ++n, ++x)
        for (int dy = 0; dy < 6; ++dy)
          if (bits & (1 << dy)) painted.pixels[{x, band * 6 + dy}].push_back(colour);
    }
    ++at;
  }
  return painted;
}

TEST(SixelImage, PaintsEveryPixelInItsColourLastAndNothingBelow) {
  std::mt19937 random(7);
  const std::vector<TwoColourPicture> pictures = {
      Picture(9, 16, [](int x, int y) { return (x + y) % 3 == 0; }),
      Picture(10, 20, [&](int, int) { return random() % 2 == 0; }),
      Picture(50, 13, [](int x, int) { return x % 10 < 2; }),
      Picture(6, 7, [](int, int) { return true; }),
      Picture(6, 7, [](int, int) { return false; }),
  };
  for (const TwoColourPicture& picture : pictures) {
    const Painted painted = Decode(SixelImage(picture));
    EXPECT_EQ(painted.width, picture.width);
    EXPECT_EQ(painted.height, picture.height);
    int wrong = 0;
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) {
        const auto found = painted.pixels.find({x, y});
        // back() is the register painted last, which is the one the terminal shows.
        if (found == painted.pixels.end() || found->second.back() != (picture.Lit(x, y) ? 1 : 2))
          ++wrong;
      }
    EXPECT_EQ(wrong, 0) << picture.width << " x " << picture.height;
    for (const auto& [place, registers] : painted.pixels) {
      EXPECT_LT(place.first, picture.width);
      EXPECT_LT(place.second, picture.height) << "painted below the picture";
    }
  }
}

TEST(SixelImage, DefinesTheColoursInPercentAndRepeatsRuns) {
  const std::string image = SixelImage(Picture(20, 8, [](int x, int) { return x < 10; }));
  // Grey 0xAA is 170, and (170 * 100 + 127) / 255 = 67 percent; black stays 0.
  EXPECT_NE(image.find("#1;2;0;0;0#2;2;67;67;67"), std::string::npos);
  // Each band: the background in one run, then the lit pixels over it; the last band has two
  // rows.
  EXPECT_NE(image.find("#2!20~$#1!10~-#2!20B$#1!10B\x1b\\"), std::string::npos) << image;
  const std::string blank = SixelImage(Picture(20, 6, [](int, int) { return false; }));
  EXPECT_EQ(blank.find("#1", blank.find("#2;2;")), std::string::npos) << "nothing lit to paint";
}

}  // namespace
}  // namespace terminal
