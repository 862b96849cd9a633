#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

// A drawn picture: RGBA, 4 bytes a pixel (not premultiplied), rows top to bottom, no padding.
struct RgbaPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  bool empty() const { return width <= 0 || height <= 0; }
  // The pixel at (x, y) as 0xRRGGBBAA; 0 outside the picture.
  uint32_t pixel(int x, int y) const;
  bool operator==(const RgbaPicture&) const = default;
};

// Writes row `y` of a picture, straight RGBA as above (width × 4 bytes), into `out`: a picture
// handed on row by row, never whole.
using RgbaRowWriter = std::function<void(int y, uint8_t* out)>;

}  // namespace platform
