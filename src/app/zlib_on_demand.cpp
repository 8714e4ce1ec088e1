// zlib for runeloom, loaded the first time it is used: for a gzip-compressed font or a picture
// for a kitty terminal. Linked into the executable ahead of the libraries that call zlib, these
// definitions stand in for libz's own, so that most runs never map libz.so.1 (loading it took
// 0.1 ms of the terminal's first screen). Each has its zlib counterpart's signature and
// forwards to it. They are hidden, so that no library loaded later binds to them instead of its
// own libz (the font module's FreeType and libpng bring it).
#pragma GCC visibility push(hidden)
#include <zlib.h>
#pragma GCC visibility pop

#include "app/library_on_demand.h"

namespace {

// The soname the library is built against, as zlib1g installs it.
constexpr char kZlibLibrary[] = "libz.so.1";

template <typename Function>
Function* FindInZlib(const char* name) {
  return app::FunctionOnDemand<Function>(kZlibLibrary, name);
}

// zlib's answer when it is not the library the caller was built for: the callers treat it as
// the stream not starting (a font that cannot be read, a picture sent uncompressed).
constexpr int kNoZlib = Z_VERSION_ERROR;

}  // namespace

extern "C" {

int inflateInit2_(z_streamp stream, int windowBits, const char* version, int streamSize) {
  static auto* const forward = FindInZlib<decltype(inflateInit2_)>("inflateInit2_");
  return forward == nullptr ? kNoZlib : forward(stream, windowBits, version, streamSize);
}

int inflate(z_streamp stream, int flush) {
  static auto* const forward = FindInZlib<decltype(inflate)>("inflate");
  return forward == nullptr ? Z_STREAM_ERROR : forward(stream, flush);
}

int inflateEnd(z_streamp stream) {
  static auto* const forward = FindInZlib<decltype(inflateEnd)>("inflateEnd");
  return forward == nullptr ? Z_STREAM_ERROR : forward(stream);
}

int deflateInit2_(z_streamp stream, int level, int method, int windowBits, int memLevel,
                  int strategy, const char* version, int streamSize) {
  static auto* const forward = FindInZlib<decltype(deflateInit2_)>("deflateInit2_");
  return forward == nullptr
             ? kNoZlib
             : forward(stream, level, method, windowBits, memLevel, strategy, version, streamSize);
}

uLong deflateBound(z_streamp stream, uLong sourceLength) {
  static auto* const forward = FindInZlib<decltype(deflateBound)>("deflateBound");
  return forward == nullptr ? 0 : forward(stream, sourceLength);
}

int deflate(z_streamp stream, int flush) {
  static auto* const forward = FindInZlib<decltype(deflate)>("deflate");
  return forward == nullptr ? Z_STREAM_ERROR : forward(stream, flush);
}

int deflateEnd(z_streamp stream) {
  static auto* const forward = FindInZlib<decltype(deflateEnd)>("deflateEnd");
  return forward == nullptr ? Z_STREAM_ERROR : forward(stream);
}

}  // extern "C"
