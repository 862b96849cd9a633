#pragma once

#include <cstdint>
#include <vector>

#include "platform/media/MetadataObject.h"

namespace platform {

// Reads QR and bar codes in a BGRA picture with zxing-cpp, only inside `area` and only of the
// `types` asked for. A code whose value cannot be read, or a frame the reader fails on, gives
// nothing.
class CodeReader {
 public:
  static std::vector<MetadataObject> read(const std::uint8_t* pixels, int width, int height,
                                          int bytesPerRow, const NormalizedRect& area,
                                          const std::vector<MetadataObjectType>& types);
};

}  // namespace platform
