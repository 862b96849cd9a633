#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/media/DecodedImage.h"

namespace platform {

// Reads a picture file (PNG, JPEG, …) with FFmpeg's decoders, and scales pictures with
// libswscale. Pictures of more than CameraScene::kMaxPixels are refused, not decoded.
class PictureDecoder {
 public:
  enum class ContentMode { AspectFit, AspectFill };

  static std::optional<DecodedImage> decode(const std::filesystem::path& file,
                                            std::string* error = nullptr);
  // Decodes picture bytes from outside (the network, a photo, a cache file): PNG, JPEG, GIF or
  // BMP, told by their first bytes, each through its own FFmpeg decoder alone (no probing of
  // other formats). The decoder refuses a header claiming more than CameraScene::kMaxPixels
  // before it allocates the picture. Nothing for bytes of any other kind, damaged or too large.
  static std::optional<DecodedImage> decodeData(const std::string& bytes,
                                                std::string* error = nullptr);
  // `image` scaled with its proportions to fit inside `width` × `height` (AspectFit) or to
  // cover it (AspectFill: one side may be longer than asked); nothing is cut off.
  static DecodedImage scaled(const DecodedImage& image, int width, int height, ContentMode mode);
};

}  // namespace platform
