#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"

// One picture for the photo viewer: the picture itself when it is already in memory, else the
// address to load it from, and where its thumbnail sits on the screen (window coordinates; the
// zero rectangle when the caller has none).
class FCKPhoto {
 public:
  static std::shared_ptr<FCKPhoto> initWithImage(platform::ImagePtr image,
                                                 const platform::Rect& originalRect);
  static std::shared_ptr<FCKPhoto> initWithURL(std::optional<std::string> url,
                                               const platform::Rect& originalRect);

  platform::ImagePtr image;
  std::optional<std::string> url;
  platform::Rect originalRect;
};

using FCKPhotoPtr = std::shared_ptr<FCKPhoto>;
