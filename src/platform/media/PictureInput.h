#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// Picture bytes handed to a decoding library a piece at a time: what it has not read yet.
struct PictureInput {
  std::string_view bytes;
  std::size_t at = 0;
};

}  // namespace platform
