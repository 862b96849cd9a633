#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// A picture's size in pixels, as its header gives it.
struct PictureSize {
  int width = 0;
  int height = 0;
};

// A decoded picture: 32-bit BGRA pixels, rows without padding.
struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  int bytesPerRow() const { return width * 4; }
  // B, G, R of the pixel at (x, y) as 0xRRGGBB.
  std::uint32_t rgbAt(int x, int y) const;
};

}  // namespace platform
