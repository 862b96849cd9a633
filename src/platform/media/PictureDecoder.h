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
  // `image` scaled with its proportions to fit inside `width` × `height` (AspectFit) or to
  // cover it (AspectFill: one side may be longer than asked); nothing is cut off.
  static DecodedImage scaled(const DecodedImage& image, int width, int height, ContentMode mode);
};

}  // namespace platform
