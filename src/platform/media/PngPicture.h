#pragma once

#include <optional>
#include <string_view>

#include "platform/media/DecodedImage.h"

namespace platform {

// PNG pictures from outside, read with libpng. A header claiming more than
// CameraScene::kMaxPixels, rows wider than 4 MiB as stored (libpng holds two of them), more
// than 1,048,576 rows (each a call into libpng), or more bytes as stored than an 8-bit RGBA
// picture at the pixel limit (libpng inflates them all, whatever size the picture is read at),
// is refused before anything is allocated for the pixels.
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
  // its own width. An interlaced one comes out at the same size, reduced from the pixels of
  // only as many passes as make the picture on a grid no coarser than the factors (every 8th,
  // 4th, 2nd pixel across or down): its passes are read one after another where the reduction
  // is held whole cheaply, else side by side, a reader for each, rows top to bottom. It costs
  // the reduced picture and rows, as the plain picture does.
  static std::optional<DecodedImage> decode(std::string_view bytes, PictureSize within);
};

}  // namespace platform
