#include "fontfile/readers_native.h"

#include <array>

namespace fontfile {

std::span<const FormatReader> Readers() {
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
