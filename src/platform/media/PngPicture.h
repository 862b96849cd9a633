#pragma once

#include <optional>
#include <string_view>

#include "platform/media/DecodedImage.h"

namespace platform {

// PNG pictures from outside, read with libpng. A header claiming more than
// CameraScene::kMaxPixels is refused before anything is allocated for the pixels.
class PngPicture {
 public:
  // The size from the header alone; nothing for a damaged or too large picture.
  static std::optional<PictureSize> size(std::string_view bytes);
  // The pixels as BGRA (an 8-bit or 16-bit, grey, palette or colour picture, with or without
  // transparency); nothing for a damaged or too large picture.
  static std::optional<DecodedImage> decode(std::string_view bytes);
  // The same, reduced by a whole factor (BoxReduction) as its rows are read, to no less than
  // the size that fits within `within` (whole when it is empty): a large picture drawn small
  // is never held whole. An interlaced one is read only as far as the passes that are the
  // picture on a grid of every 2nd, 4th or 8th pixel, no finer than the factor, then reduced.
  static std::optional<DecodedImage> decode(std::string_view bytes, PictureSize within);
};

}  // namespace platform
