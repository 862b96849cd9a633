#pragma once

#include <filesystem>
#include <string>

namespace sywservice {

// Writes a PNG picture of one colour with a lighter band (covers, avatars, course maps).
class PictureWriter {
 public:
  // `color` is "#rrggbb".
  static void write(const std::filesystem::path& file, int width, int height,
                    const std::string& color);
};

}  // namespace sywservice
