/*
 * Reads one pixel of the packed picture: in a width of 10, (3, 2) starts at byte 92.
 */
#include "platform/media/DecodedImage.h"

namespace platform {

std::uint32_t DecodedImage::rgbAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const auto* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
  return (static_cast<std::uint32_t>(p[2]) << 16) | (p[1] << 8) | p[0];
}

}  // namespace platform
