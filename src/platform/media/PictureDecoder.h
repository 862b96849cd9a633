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
  // `image` fitted into (or filling, with the overflow cut off) `width` × `height`.
  static DecodedImage scaled(const DecodedImage& image, int width, int height, ContentMode mode);
};

}  // namespace platform
