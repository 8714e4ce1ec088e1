// The web page's build has no zlib or FreeType (Emscripten's ports would be downloaded): it
// reads PSF and .hex, and the page undoes gzip before handing a file over.
#include <array>

#include "fontfile/format_reader.h"

namespace fontfile {

std::span<const FormatReader> Readers() {
  static constexpr auto kReaders = std::to_array<FormatReader>({
      {"PSF1, PSF2", false, RecognisesPsf, ReadPsf},
      {"GNU Unifont .hex", false, RecognisesHex, ReadHex},
  });
  return kReaders;
}

}  // namespace fontfile
