#pragma once

#include <optional>
#include <string_view>

#include "platform/media/DecodedImage.h"

namespace platform {

// PNG pictures from outside, read with libpng. A header claiming more than
// CameraScene::kMaxPixels, rows wider than 4 MiB as stored (libpng holds two of them), or more
// than 1,048,576 rows (each a call into libpng), is refused before anything is allocated for
// the pixels.
class PngPicture {
 public:
  // The size from the header alone; nothing for a damaged or too large picture.
  static std::optional<PictureSize> size(std::string_view bytes);
  // The pixels as BGRA (an 8-bit or 16-bit, grey, palette or colour picture, with or without
  // transparency); nothing for a damaged or too large picture.
  static std::optional<DecodedImage> decode(std::string_view bytes);
  // The same, reduced by whole factors (BoxReduction, each side on its own) as its rows are
  // read, to no less than `within` on each side (the picture's own where smaller; whole when
  // it is empty): a large picture drawn small is never held whole, nor a row of it expanded at
  // its own width. An interlaced one is read only as far as the passes that are the picture on
  // a grid no finer than the factors (every 8th, 4th, 2nd pixel across or down), then reduced;
  // it costs the reduced picture and at most 16 bytes a reduced pixel of sums, never more than
  // the whole picture read and reduced.
  static std::optional<DecodedImage> decode(std::string_view bytes, PictureSize within);
};

}  // namespace platform
