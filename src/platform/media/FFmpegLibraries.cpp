#include "platform/media/FFmpegLibraries.h"

extern "C" {
#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/macros.h>
#include <libavutil/version.h>
#include <libswresample/version.h>
#include <libswscale/version.h>
}

#include "platform/base/LibrariesOnDemand.h"

namespace platform {

LibrariesOnDemand& FFmpegLibraries::libraries() {
  // The libraries of the versions the program was built with, kept for the whole process.
  static auto* loaded = new LibrariesOnDemand(
      "FFmpeg", {"libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
                 "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
                 "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
                 "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR),
                 "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR)});
  return *loaded;
}

}  // namespace platform
