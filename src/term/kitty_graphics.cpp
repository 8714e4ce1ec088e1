/*
 * Builds the escape commands of the kitty graphics protocol: a support query, the upload of a
 * two-colour picture, placing it in one cell and deleting a placement or an image. The picture is
 * expanded to three RGB bytes per pixel and zlib-compressed. If compression fails, the raw bytes
 * are sent and the o=z key is left out. The bytes are then Base64-encoded and split into commands
 * of at most kChunk digits. Every command is framed by kStart and kEnd and carries q=2, which asks
 * the terminal for no replies. The query alone asks for an answer.
 */
#include "term/kitty_graphics.h"

#include <zlib.h>

#include <vector>

namespace terminal {
namespace {

constexpr std::string_view kStart = "\x1b_G";
constexpr std::string_view kEnd = "\x1b\\";
// Base64 turns each 3 bytes into 4 digits, so a chunk that is a multiple of 4 ends between groups
// and every chunk decodes by itself.
constexpr std::size_t kChunk = 4096;  // the largest payload of one command, a multiple of 4
constexpr std::string_view kBase64Digits =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Without a payload no ";" is written, so the command is just the keys between the frames.
std::string Command(std::string_view keys, std::string_view payload = {}) {
  std::string out(kStart);
  out += keys;
  if (!payload.empty()) {
    out += ';';
    out += payload;
  }
  out += kEnd;
  return out;
}

// A non-zero entry of lit takes the foreground colour and zero takes the background. The colour is
// 0xRRGGBB, written high byte first, so 0xFF8000 gives FF 80 00. The top byte is never written.
std::string Rgb(const TwoColourPicture& picture) {
  std::string rgb;
  rgb.reserve(picture.lit.size() * 3);
  for (const std::uint8_t lit : picture.lit) {
    const std::uint32_t colour = lit ? picture.foreground : picture.background;
    for (const int shift : {16, 8, 0}) rgb += static_cast<char>((colour >> shift) & 0xFF);
  }
  return rgb;
}

// zlib's stream format. A picture repeats itself row after row, a few hundred bytes apart, so
// a small window and little memory compress it as well as the defaults, at a fraction of the
// time it takes to set up and clear their tables.
constexpr int kWindowBits = 12;
constexpr int kMemoryLevel = 4;

// Compresses in one call, because deflateBound sizes the output for the whole input. Any failure
// returns an empty string, which KittyTransmit takes to mean "send uncompressed".
std::string Deflate(const std::string& bytes) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kWindowBits, kMemoryLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK)
    return {};
  std::vector<Bytef> out(deflateBound(&stream, static_cast<uLong>(bytes.size())));
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const bool done = deflate(&stream, Z_FINISH) == Z_STREAM_END;
  // Frees the stream on both the success and failure paths before the result is checked.
  deflateEnd(&stream);
  if (!done) return {};
  return std::string(reinterpret_cast<const char*>(out.data()), stream.total_out);
}

}  // namespace

// Asks whether the terminal handles a 1×1, 24-bit image sent directly. The answer carries i=31,
// like the late answers that SequenceTail drops.
std::string_view KittyQuery() { return "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"; }

// Only the first chunk carries all the keys, and later chunks repeat just q=2 and m. m=1 means
// more follows and m=0 marks the last. Because of at == 0, an empty payload still sends one
// command. A payload of 10000 digits gives chunks at 0, 4096 and 8192, and only the last gets m=0.
std::string KittyTransmit(std::uint32_t image, const TwoColourPicture& picture) {
  const std::string rgb = Rgb(picture);
  const std::string compressed = Deflate(rgb);
  const bool zlib = !compressed.empty();
  const std::string payload = Base64(zlib ? compressed : rgb);
  std::string keys = "a=t,q=2,f=24,i=" + std::to_string(image) +
                     ",s=" + std::to_string(picture.width) + ",v=" + std::to_string(picture.height);
  if (zlib) keys += ",o=z";
  std::string out;
  for (std::size_t at = 0; at < payload.size() || at == 0; at += kChunk) {
    const bool last = at + kChunk >= payload.size();
    std::string chunkKeys = at == 0 ? keys + "," : std::string("q=2,");
    chunkKeys += last ? "m=0" : "m=1";
    out += Command(chunkKeys, std::string_view(payload).substr(at, kChunk));
  }
  return out;
}

// Places the image in one cell, c=1 by r=1. C=1 leaves the cursor where it is.
std::string KittyPlace(std::uint32_t image, std::uint32_t placement) {
  return Command("a=p,q=2,i=" + std::to_string(image) + ",p=" + std::to_string(placement) +
                 ",c=1,r=1,C=1");
}

std::string KittyDeletePlacement(std::uint32_t image, std::uint32_t placement) {
  return Command("a=d,q=2,d=i,i=" + std::to_string(image) + ",p=" + std::to_string(placement));
}

std::string KittyDeleteImage(std::uint32_t image) {
  return Command("a=d,q=2,d=I,i=" + std::to_string(image));
}

// Each group of up to 3 bytes becomes 4 digits, with "=" for the digits past its bytes. The single
// byte 4Dh gives group 4D0000h, which yields digits 19 and 16, so the output is "TQ==".
std::string Base64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
    std::uint32_t group = 0;
    for (std::size_t k = 0; k < 3; ++k)
      group = (group << 8) | (k < count ? static_cast<std::uint8_t>(bytes[i + k]) : 0u);
    for (std::size_t k = 0; k < 4; ++k)
      out += k <= count ? kBase64Digits[(group >> (18 - 6 * k)) & 0x3F] : '=';
  }
  return out;
}

}  // namespace terminal
