// Pictures from outside (shared pictures, photos for a record, the image loader's network and
// disk-cache images): the decoder made for untrusted pictures, and both readers built on it,
// which must agree.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzHome.h"
#include "foundation/YQPixelImage.h"
#include "platform/media/PictureDecoder.h"
#include "platform/ui/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::home();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const auto decoded = platform::PictureDecoder::decodeData(bytes);
  const auto image = platform::Image::fromData(bytes, 2);
  const auto pixels = YQPixelImage::fromData(bytes);
  if (static_cast<bool>(decoded) != static_cast<bool>(image) ||
      static_cast<bool>(decoded) != static_cast<bool>(pixels)) {
    __builtin_trap();
  }
  if (!pixels) return 0;
  if (pixels->rgba().size() != static_cast<std::size_t>(decoded->width) * decoded->height * 4 ||
      image->pixelSize().width != decoded->width) {
    __builtin_trap();
  }
  (void)pixels->hasTransparency();
  return 0;
}
