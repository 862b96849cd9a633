#pragma once

#include <filesystem>
#include <string>

namespace sywservice {

// Writes PNG pictures: one colour with a lighter band (covers, avatars, course maps), or a
// printed code to show the camera.
class PictureWriter {
 public:
  // `color` is "#rrggbb".
  static void write(const std::filesystem::path& file, int width, int height,
                    const std::string& color);
  // Black on white with its quiet zone, 600 × 800: `format` "QR" or a bar code ("EAN-13", …).
  static void writeCode(const std::filesystem::path& file, const std::string& format,
                        const std::string& text);
};

}  // namespace sywservice
