#pragma once

#include <optional>
#include <string_view>

#include "platform/media/DecodedImage.h"

namespace platform {

// GIF pictures from outside, read with giflib: the first picture of the file on its screen,
// cropped to it (a file that declares no screen is the first picture's own size). A screen or
// picture claiming more than CameraScene::kMaxPixels, or more pixels than the file's bytes can
// fill, is refused before anything is allocated for its pixels.
class GifPicture {
 public:
  // The screen's size from the header alone; nothing for a damaged or too large picture.
  static std::optional<PictureSize> size(std::string_view bytes);
  // The first picture as BGRA on its screen (transparent where it does not cover the screen);
  // nothing for a damaged or too large picture.
  static std::optional<DecodedImage> decode(std::string_view bytes);
  // The same, reduced by whole factors (BoxReduction, each side on its own) as its rows are
  // read, to no less than `within` on each side (the picture's own where smaller; whole when it
  // is empty): never held whole. An interlaced picture reduced down by 8 or more is read from
  // its first pass alone (every 8th row); one reduced less has its indexes held (a byte a
  // pixel), up to 8 Mi pixels.
  static std::optional<DecodedImage> decode(std::string_view bytes, PictureSize within);
};

}  // namespace platform
