#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/media/DecodedImage.h"

namespace platform {

// BMP pictures from outside, read here (FFmpeg is not loaded for them): the OS/2 and Windows
// headers, 1, 4, 8, 16, 24 and 32 bits a pixel, plain or with bit fields, every row read from
// the bytes where it lies, so a picture read smaller goes row by row into its reduction. A
// run-length picture (RLE8, RLE4) may skip pixels and is drawn bottom row first: it is held as
// a byte a pixel, up to kMaxRunLengthPixels, and refused above. Sides past
// CameraScene::kMaxPixels, and pixels the file does not hold, are refused before anything is
// allocated.
class BmpPicture {
 public:
  static constexpr std::int64_t kMaxRunLengthPixels = std::int64_t{1} << 22;

  // The size from the header alone; nothing for a damaged or too large picture.
  static std::optional<PictureSize> size(std::string_view bytes);
  // The pixels as BGRA; nothing for a damaged, too large or unsupported picture.
  static std::optional<DecodedImage> decode(std::string_view bytes);
  // The same, reduced by whole factors (BoxReduction, each side on its own) as its rows are
  // read, to no less than `within` on each side (the picture's own where smaller; whole when it
  // is empty): rows the reduction passes over are not converted, nor columns it does not
  // average.
  static std::optional<DecodedImage> decode(std::string_view bytes, PictureSize within);
};

}  // namespace platform
