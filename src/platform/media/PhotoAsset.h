#pragma once

#include <filesystem>
#include <string>

namespace platform {

// One picture or movie of the photo library: a file in the library's folder, known by its
// name.
struct PhotoAsset {
  enum class Kind { Image = 1, Video = 2 };
  std::string localIdentifier;
  Kind mediaType = Kind::Image;
  std::filesystem::path file;
  int pixelWidth = 0;
  int pixelHeight = 0;
  double duration = 0;  // seconds, movies only

  bool operator==(const PhotoAsset& other) const {
    return localIdentifier == other.localIdentifier;
  }
};

}  // namespace platform
