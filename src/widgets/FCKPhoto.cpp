/*
 * Builds the two kinds of photo record, each filling just one source: FCKImagePageView tries
 * `image` first and turns to `url` only when that is null.
 */
#include "widgets/FCKPhoto.h"

std::shared_ptr<FCKPhoto> FCKPhoto::initWithImage(platform::ImagePtr image,
                                                  const platform::Rect& originalRect) {
  auto photo = std::make_shared<FCKPhoto>();
  photo->image = std::move(image);
  photo->originalRect = originalRect;
  return photo;
}

std::shared_ptr<FCKPhoto> FCKPhoto::initWithURL(std::optional<std::string> url,
                                                const platform::Rect& originalRect) {
  auto photo = std::make_shared<FCKPhoto>();
  photo->url = std::move(url);
  photo->originalRect = originalRect;
  return photo;
}
