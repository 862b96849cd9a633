// A video from outside (picked from the photo library, or downloaded) as its first picture,
// the way a video's cover is taken: any size of picture comes out whole or not at all.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzHome.h"
#include "platform/media/AssetImageGenerator.h"
#include "platform/media/MovieAsset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto file = fuzz::home() / "fuzz.mp4";
  fuzz::writeFile(file, std::string(reinterpret_cast<const char*>(data), size));
  platform::AssetImageGenerator generator(platform::MovieAsset::assetWithURL(file));
  const auto picture = generator.copyImageAtTime({0, 600});
  if (picture &&
      (picture->width <= 0 || picture->height <= 0 ||
       picture->pixels.size() != static_cast<std::size_t>(picture->width) * picture->height * 4)) {
    std::abort();
  }
  return 0;
}
