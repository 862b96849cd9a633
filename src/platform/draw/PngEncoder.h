#pragma once

#include <optional>
#include <string>

#include "platform/draw/RgbaPicture.h"

namespace platform {

// Writes a drawn picture as PNG bytes with libpng.
class PngEncoder {
 public:
  // `compressionLevel` 0 (fastest) to 9 (smallest); nothing when libpng fails or the picture
  // is empty or does not hold its pixels.
  static std::optional<std::string> encode(const RgbaPicture& picture, int compressionLevel);
  // The same for a picture of `width` × `height` handed over row by row.
  static std::optional<std::string> encode(int width, int height, const RgbaRowWriter& row,
                                           int compressionLevel);
};

}  // namespace platform
