#pragma once

#include <optional>
#include <string_view>

#include "platform/media/DecodedImage.h"

namespace platform {

// JPEG pictures from outside, read with libjpeg-turbo. A header claiming more than
// CameraScene::kMaxPixels is refused before the pixels are decoded, and so is a progressive
// picture of more scans than any encoder writes (each scan is a pass over the whole picture).
class JpegPicture {
 public:
  // The size from the header alone (read up to the first scan); nothing for a damaged or too
  // large picture.
  static std::optional<PictureSize> size(std::string_view bytes);
  // The pixels as BGRA; nothing for a damaged or too large picture.
  static std::optional<DecodedImage> decode(std::string_view bytes);
  // The same, read by libjpeg-turbo's scaled decode at the smallest of 1/1, 1/2, 1/4 or 1/8 of
  // its size that is still no smaller than `within` on each side (the picture's own where
  // smaller; whole when it is empty), then reduced by whole factors, each side on its own, as
  // far as that allows, row by row: a large photo drawn small is never held whole. A
  // progressive picture holds all its coefficients while it is read: one of more than about
  // 24 megapixels (72 MiB of them) is refused from its header.
  static std::optional<DecodedImage> decode(std::string_view bytes, PictureSize within);
};

}  // namespace platform
