#pragma once

#include <cstdint>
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

}  // namespace platform
