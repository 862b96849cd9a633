// A video from outside (picked from the photo library, or downloaded) as its first picture,
// the way a video's cover is taken: any size of picture comes out whole or not at all, and a
// picture of a video without transparency is opaque in every pixel (a frame libswscale never
// wrote holds whatever was in memory, which would be uploaded as the cover).
extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzHome.h"
#include "platform/media/AssetImageGenerator.h"
#include "platform/media/MovieAsset.h"

namespace {

// True when the file's video stream is known to carry no transparency.
bool opaqueVideo(const std::string& file) {
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, file.c_str(), nullptr, nullptr) < 0) return false;
  bool opaque = false;
  if (avformat_find_stream_info(format, nullptr) >= 0) {
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream >= 0) {
      const auto* descriptor = av_pix_fmt_desc_get(
          static_cast<AVPixelFormat>(format->streams[stream]->codecpar->format));
      opaque = descriptor && !(descriptor->flags & AV_PIX_FMT_FLAG_ALPHA) &&
               !(descriptor->flags & AV_PIX_FMT_FLAG_PAL);
    }
  }
  avformat_close_input(&format);
  return opaque;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto file = fuzz::home() / "fuzz.mp4";
  fuzz::writeFile(file, std::string(reinterpret_cast<const char*>(data), size));
  platform::AssetImageGenerator generator(platform::MovieAsset::assetWithURL(file));
  const auto picture = generator.copyImageAtTime({0, 600});
  if (!picture) return 0;
  if (picture->width <= 0 || picture->height <= 0 ||
      picture->pixels.size() != static_cast<std::size_t>(picture->width) * picture->height * 4) {
    std::abort();
  }
  if (opaqueVideo(file.string())) {
    for (std::size_t alpha = 3; alpha < picture->pixels.size(); alpha += 4) {
      if (picture->pixels[alpha] != 0xFF) std::abort();
    }
  }
  return 0;
}
