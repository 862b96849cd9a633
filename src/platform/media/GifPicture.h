#pragma once

#include <optional>
#include <string_view>

#include "platform/media/DecodedImage.h"

namespace platform {

// GIF pictures from outside, read with giflib: the first picture of the file on its screen,
// cropped to it (a file that declares no screen is the first picture's own size). A screen or
// picture claiming more than CameraScene::kMaxPixels is refused before anything is allocated
// for its pixels.
class GifPicture {
 public:
  // The screen's size from the header alone; nothing for a damaged or too large picture.
  static std::optional<PictureSize> size(std::string_view bytes);
  // The first picture as BGRA on its screen (transparent where it does not cover the screen);
  // nothing for a damaged or too large picture.
  static std::optional<DecodedImage> decode(std::string_view bytes);
};

}  // namespace platform
