/*
 * Reads one pixel out of a picture's flat byte rows, checking both the coordinates and the
 * buffer's real length before touching it.
 */
#include "platform/draw/RgbaPicture.h"

#include <cstddef>

namespace platform {

uint32_t RgbaPicture::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0;
  const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
  if (at + 4 > pixels.size()) return 0;
  return (uint32_t{pixels[at]} << 24) | (uint32_t{pixels[at + 1]} << 16) |
         (uint32_t{pixels[at + 2]} << 8) | pixels[at + 3];
}

}  // namespace platform
