/*
 * Tells BDF, PCF and OpenType files apart by their leading bytes and lists the native build's
 * readers, each pairing a recogniser with the function that reads the format. BDF, PCF and
 * OpenType all share the FreeType reader, so these recognisers only decide whether that reader
 * takes a file. The gzip row is the only one whose flag is true.
 */
#include "fontfile/readers_native.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace fontfile {
namespace {

constexpr std::string_view kBdfMark = "STARTFONT ";
constexpr std::uint8_t kPcfMark[] = {0x01, 'f', 'c', 'p'};
// sfnt versions: TrueType outlines or none, CFF outlines, Apple's TrueType.
constexpr std::uint8_t kOpenTypeMarks[][4] = {
    {0, 1, 0, 0}, {'O', 'T', 'T', 'O'}, {'t', 'r', 'u', 'e'}};

// The size check runs first, so std::equal never reads past a start shorter than the mark; an
// empty mark matches any start.
bool StartsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> mark) {
  return bytes.size() >= mark.size() && std::equal(mark.begin(), mark.end(), bytes.begin());
}

}  // namespace

bool RecognisesBdf(std::span<const std::uint8_t> start) {
  // The mark's trailing space is part of the match, so a start such as "STARTFONTX" is not taken
  // for BDF.
  return StartsWith(
      start, std::span(reinterpret_cast<const std::uint8_t*>(kBdfMark.data()), kBdfMark.size()));
}

bool RecognisesPcf(std::span<const std::uint8_t> start) { return StartsWith(start, kPcfMark); }

bool RecognisesOpenType(std::span<const std::uint8_t> start) {
  // Any one of the three sfnt versions is enough to accept the start.
  return std::any_of(std::begin(kOpenTypeMarks), std::end(kOpenTypeMarks),
                     [&](const std::uint8_t(&mark)[4]) { return StartsWith(start, mark); });
}

std::span<const FormatReader> Readers() {
  // Static storage keeps the returned span valid after the call returns.
  static constexpr auto kReaders = std::to_array<FormatReader>({
      {"PSF1, PSF2", false, RecognisesPsf, ReadPsf},
      {"BDF", false, RecognisesBdf, ReadWithFreeType},
      {"PCF", false, RecognisesPcf, ReadWithFreeType},
      {"OpenType bitmap (.otb)", false, RecognisesOpenType, ReadWithFreeType},
      {"GNU Unifont .hex", false, RecognisesHex, ReadHex},
      {"gzip-compressed", true, RecognisesGzip, ReadGzip},
  });
  return kReaders;
}

}  // namespace fontfile
