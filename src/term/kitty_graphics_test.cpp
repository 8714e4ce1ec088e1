/*
 * Tests the kitty commands by taking their output apart again. Commands splits the escape text
 * into key maps and payloads, and Unbase64 turns the joined payloads back into bytes. zlib's
 * uncompress then restores the pixels, which are compared with the picture. The base64 test pins
 * the encoder to fixed vectors first, so the later tests can rely on it. Placement, deletion and
 * the start query are checked as whole strings.
 */
#include "term/kitty_graphics.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace terminal {
namespace {

TEST(KittyGraphics, Base64AsRfc4648) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xff\x00", 2), "/wA="},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(Base64(bytes), text) << text;
}

// Decodes base64 by keeping six bits per character and emitting a byte whenever eight or more are
// held; it stops at the first '=', so padding adds nothing. For "Zg==", 'Z' gives 25 and 'g' 32:
// bits become 25 << 6 | 32 = 1632 with 12 held, and the byte is 1632 >> 4 = 102, 'f'.
std::string Unbase64(const std::string& text) {
  const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string bytes;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    if (c == '=') break;
    bits = (bits << 6) | static_cast<std::uint32_t>(digits.find(c));
    if ((count += 6) >= 8) {
      count -= 8;
      bytes += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return bytes;
}

struct Command {
  std::map<std::string, std::string> keys;
  std::string payload;
};

std::vector<Command> Commands(const std::string& bytes) {
  std::vector<Command> commands;
  for (std::size_t at = 0; (at = bytes.find("\x1b_G", at)) != std::string::npos;) {
    const std::size_t end = bytes.find("\x1b\\", at);
    const std::string body = bytes.substr(at + 3, end - at - 3);
    Command command;
    const std::size_t semicolon = body.find(';');
    const std::string keys = body.substr(0, semicolon);
    if (semicolon != std::string::npos) command.payload = body.substr(semicolon + 1);
    for (std::size_t start = 0; start < keys.size();) {
      const std::size_t comma = std::min(keys.find(',', start), keys.size());
      const std::string pair = keys.substr(start, comma - start);
      command.keys[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
      start = comma + 1;
    }
    commands.push_back(command);
    at = end + 2;
  }
  return commands;
}

TEST(KittyGraphics, TransmitsThePictureAsCompressedRgbInChunks) {
  // A fixed seed keeps the random pixels, and so the compressed size and chunk count, the same on
  // every run.
  std::mt19937 random(3);
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{{10, 20}, {300, 200}}) {
    TwoColourPicture picture{width, height, {}, 0x123456, 0xAAAAAA};
    for (int i = 0; i < width * height; ++i) picture.lit.push_back(random() % 2);
    const std::vector<Command> commands = Commands(KittyTransmit(42, picture));
    ASSERT_FALSE(commands.empty());
    const auto& first = commands.front().keys;
    EXPECT_EQ(first.at("a"), "t");
    EXPECT_EQ(first.at("i"), "42");
    EXPECT_EQ(first.at("f"), "24");
    EXPECT_EQ(first.at("o"), "z");
    EXPECT_EQ(first.at("q"), "2");
    EXPECT_EQ(first.at("s"), std::to_string(width));
    EXPECT_EQ(first.at("v"), std::to_string(height));
    std::string payload;
    for (std::size_t i = 0; i < commands.size(); ++i) {
      const bool last = i + 1 == commands.size();
      EXPECT_EQ(commands[i].keys.at("m"), last ? "0" : "1");
      EXPECT_EQ(commands[i].keys.at("q"), "2");
      if (i > 0) {
        EXPECT_EQ(commands[i].keys.size(), 2u) << "later chunks carry only m and q";
      }
      EXPECT_LE(commands[i].payload.size(), 4096u);
      if (!last) {
        // Chunks before the last hold whole groups of four base64 characters, so their payloads
        // join into one stream that Unbase64 decodes in a single pass.
        EXPECT_EQ(commands[i].payload.size() % 4, 0u);
      }
      payload += commands[i].payload;
    }
    // A 10 x 20 picture is expected to fit one chunk, and 300 x 200 random pixels, 180,000 RGB
    // bytes before compression, to need several.
    EXPECT_EQ(commands.size() > 1, width == 300);
    const std::string compressed = Unbase64(payload);
    // The buffer holds exactly three bytes a pixel, and the size is checked afterwards so that a
    // short result fails too.
    std::string rgb(static_cast<std::size_t>(width * height * 3), '\0');
    uLongf size = static_cast<uLongf>(rgb.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(rgb.data()), &size,
                         reinterpret_cast<const Bytef*>(compressed.data()),
                         static_cast<uLong>(compressed.size())),
              Z_OK);
    ASSERT_EQ(size, rgb.size());
    for (int i = 0; i < width * height; ++i) {
      const std::string expected =
          picture.lit[static_cast<std::size_t>(i)] ? "\x12\x34\x56" : "\xAA\xAA\xAA";
      ASSERT_EQ(rgb.substr(static_cast<std::size_t>(i) * 3, 3), expected) << "pixel " << i;
    }
  }
}

TEST(KittyGraphics, PlacesAndDeletesWithoutAnswers) {
  EXPECT_EQ(KittyPlace(8, 361), "\x1b_Ga=p,q=2,i=8,p=361,c=1,r=1,C=1\x1b\\");
  EXPECT_EQ(KittyDeletePlacement(8, 361), "\x1b_Ga=d,q=2,d=i,i=8,p=361\x1b\\");
  EXPECT_EQ(KittyDeleteImage(113), "\x1b_Ga=d,q=2,d=I,i=113\x1b\\");
  EXPECT_EQ(KittyQuery(), "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\");
}

}  // namespace
}  // namespace terminal
