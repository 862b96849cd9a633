#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A printed code as a picture: 8-bit RGB pixels (rows without padding) of `width` × `height`
// on white, with the code drawn black by zxing-cpp's writer, quiet zone included, in a box of
// the picture. `format` is "QR", "EAN-13", "EAN-8", "Code 39", "Code 93" or "Code 128"; an
// unknown format or a text the format cannot hold throws std::invalid_argument.
class CodePicture {
 public:
  struct Box {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
  };
  static std::vector<std::uint8_t> draw(int width, int height, const std::string& format,
                                        const std::string& text, Box box);
};

}  // namespace platform
