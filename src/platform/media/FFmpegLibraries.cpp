#include "platform/media/FFmpegLibraries.h"

#include <dlfcn.h>

#include <array>
#include <cstdio>
#include <cstdlib>

extern "C" {
#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/macros.h>
#include <libavutil/version.h>
#include <libswresample/version.h>
#include <libswscale/version.h>
}

namespace platform {

namespace {

// The libraries of the versions the program was built with. libavformat also finds what it
// links (libavcodec, libavutil) when asked for a function.
constexpr std::array kLibraries = {
    "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
    "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
    "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
    "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
    "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
};

[[noreturn]] void fail(const char* what, const char* name) {
  std::fprintf(stderr, "FFmpeg: %s %s (%s)\n", what, name, dlerror());
  std::abort();
}

const std::array<void*, kLibraries.size()>& handles() {
  static const auto loaded = [] {
    std::array<void*, kLibraries.size()> opened{};
    for (std::size_t i = 0; i < kLibraries.size(); ++i) {
      opened[i] = dlopen(kLibraries[i], RTLD_NOW | RTLD_LOCAL);
      if (!opened[i]) fail("cannot load", kLibraries[i]);
    }
    return opened;
  }();
  return loaded;
}

}  // namespace

void* FFmpegLibraries::function(const char* name) {
  for (void* library : handles()) {
    if (void* found = dlsym(library, name)) return found;
  }
  fail("has no function", name);
}

}  // namespace platform
