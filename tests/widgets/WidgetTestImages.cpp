/*
 * Fills an RGB buffer whose red and green bytes follow each pixel's coordinates, then has
 * stb_image_write encode it as PNG or JPEG. The encoder hands its bytes to a callback that appends
 * them to a string, so no file is involved.
 */
#include "WidgetTestImages.h"

#include <vector>

// The encoder writes the test pictures; its own code is not held to our warnings.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace {
void appendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                             static_cast<std::size_t>(size));
}
}  // namespace

std::string encodedTestPicture(int width, int height, bool jpeg) {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      auto* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
      p[0] = static_cast<unsigned char>(x % 256);
      p[1] = static_cast<unsigned char>(y % 256);
      p[2] = 77;
    }
  }
  std::string out;
  // The last argument differs: a quality of 95 for JPEG, the bytes per row for PNG.
  if (jpeg) {
    stbi_write_jpg_to_func(appendBytes, &out, width, height, 3, pixels.data(), 95);
  } else {
    stbi_write_png_to_func(appendBytes, &out, width, height, 3, pixels.data(), width * 3);
  }
  return out;
}
