/*
 * Builds RGB pictures in memory, three bytes a pixel and row after row, and hands them to
 * stb_image_write to be stored as PNG. write() fills its own buffer, while writeCode() gets its
 * pixels from CodePicture and only chooses the page size and the place of the code. Both throw
 * std::runtime_error when the file cannot be written.
 */
#include "server/PictureWriter.h"

#include <stdexcept>
#include <vector>

#include "platform/media/CodePicture.h"

// The library's own warnings are not ours.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace sywservice {

void PictureWriter::write(const std::filesystem::path& file, int width, int height,
                          const std::string& color) {
  // At the largest size the buffer takes 4096 * 4096 * 3 = 50331648 bytes.
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
    throw std::runtime_error("picture size out of range: " + file.string());
  }
  if (color.size() != 7 || color[0] != '#') throw std::runtime_error("colour " + color);
  const unsigned long rgb = std::stoul(color.substr(1), nullptr, 16);
  const unsigned char r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    // Both bounds are exclusive: at height 100 the band covers rows 41 to 59.
    const bool band = y > height * 2 / 5 && y < height * 3 / 5;
    for (int x = 0; x < width; ++x) {
      auto* pixel = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
      // The band lies halfway to white: "#204060" has red 32, which becomes (32 + 255) / 2 = 143.
      pixel[0] = band ? static_cast<unsigned char>((r + 255) / 2) : r;
      pixel[1] = band ? static_cast<unsigned char>((g + 255) / 2) : g;
      pixel[2] = band ? static_cast<unsigned char>((b + 255) / 2) : b;
    }
  }
  if (!stbi_write_png(file.c_str(), width, height, 3, pixels.data(), width * 3)) {
    throw std::runtime_error("cannot write " + file.string());
  }
}

void PictureWriter::writeCode(const std::filesystem::path& file, const std::string& format,
                              const std::string& text) {
  // The boxes below are centred for this size only: 100 + 400 + 100 = 600 across for the QR code,
  // 60 + 480 + 60 for the strip. A format other than "QR" gets the strip.
  constexpr int kWidth = 600, kHeight = 800;
  // A square for a QR code, a wide strip for a bar code, both in the middle of the page.
  const platform::CodePicture::Box box = format == "QR"
                                             ? platform::CodePicture::Box{100, 200, 400, 400}
                                             : platform::CodePicture::Box{60, 300, 480, 200};
  const auto pixels = platform::CodePicture::draw(kWidth, kHeight, format, text, box);
  if (!stbi_write_png(file.c_str(), kWidth, kHeight, 3, pixels.data(), kWidth * 3)) {
    throw std::runtime_error("cannot write " + file.string());
  }
}

}  // namespace sywservice
