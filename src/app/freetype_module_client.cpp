// runeloom's FreeType reader: the one in runeloom-freetype.so (see fontfile/freetype_module.h),
// loaded the first time a BDF, PCF or OpenType font is read. Linked into runeloom ahead of the
// font readers' library, this definition stands in for the one there, so that neither that
// reader nor FreeType is linked into the executable.
#include <string>

#include "app/module_loader.h"
#include "fontfile/freetype_module.h"
#include "fontfile/readers_native.h"

namespace fontfile {

ReadResult ReadWithFreeType(std::span<const std::uint8_t> bytes, const std::string& name) {
  static std::string why;
  static const auto read = reinterpret_cast<RuneloomFreeTypeEntry>(
      app::LoadModuleEntry({kFreeTypeModuleFile, kFreeTypeModuleEntry, "the font module",
                            "reading BDF, PCF and OpenType fonts is not installed"},
                           why));
  if (read == nullptr) return {std::nullopt, name + ": " + why};
  ReadResult result;
  read(bytes.data(), bytes.size(), name.c_str(), &result);
  return result;
}

}  // namespace fontfile
