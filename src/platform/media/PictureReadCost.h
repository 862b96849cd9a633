#pragma once

#include <cstdint>
#include <string>

#include "platform/media/DecodedImage.h"

namespace platform {

// What reading picture bytes at a size holds in memory at most, besides the bytes themselves,
// told from the picture's header alone: the reduced picture and its fitted copy, and the
// reader's own work (rows as stored, sums of a reduction, a progressive JPEG's coefficients, a
// GIF's or a run-length BMP's indexes, an interlaced PNG's passes at the size asked). A share of
// the readers' budget is taken for it before the read (PictureReadBudget).
class PictureReadCost {
 public:
  // What is spent on bytes whose header is refused (nothing is read past it).
  static constexpr std::int64_t kRefused = std::int64_t{64} << 10;

  // For a read within `within` (the picture's own size when empty), as PictureDecoder reads it.
  static std::int64_t of(const std::string& bytes, PictureSize within);
};

}  // namespace platform
