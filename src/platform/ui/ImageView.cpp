/*
 * Derives the view's intrinsic size, shown names and dump from the one picture currentImage
 * chooses, so the three agree. Each image or highlight setter marks a screen change and
 * invalidates the intrinsic size, even when the value is the same.
 */
#include "platform/ui/ImageView.h"

#include "platform/base/ScreenChanges.h"

namespace platform {

ImageView::ImageView(ImagePtr image) : image_(std::move(image)) {
  setUserInteractionEnabled(false);
  // A later setImage does not resize the frame; it only invalidates the intrinsic size.
  if (image_) setFrame({{0, 0}, image_->size()});
}

void ImageView::setImage(ImagePtr image) {
  ScreenChanges::mark();
  image_ = std::move(image);
  invalidateIntrinsicContentSize();
}

void ImageView::setHighlightedImage(ImagePtr image) {
  ScreenChanges::mark();
  highlightedImage_ = std::move(image);
  invalidateIntrinsicContentSize();
}

void ImageView::setHighlighted(bool highlighted) {
  ScreenChanges::mark();
  highlighted_ = highlighted;
  invalidateIntrinsicContentSize();
}

ImagePtr ImageView::currentImage() const {
  if (highlighted_ && highlightedImage_) return highlightedImage_;
  return image_;
}

Size ImageView::intrinsicContentSize() const {
  auto image = currentImage();
  // Without a picture neither axis asks for a size of its own.
  if (!image) return {kNoIntrinsicMetric, kNoIntrinsicMetric};
  return image->size();
}

std::vector<std::string> ImageView::shownImageNames() const {
  auto image = currentImage();
  // An image without a name adds nothing to the list.
  if (image && image->name()) return {*image->name()};
  return {};
}

void ImageView::describe(std::vector<std::string>& facts) const {
  if (auto image = currentImage()) facts.push_back("image=" + image->describe());
  View::describe(facts);
  if (highlighted_) facts.push_back("highlighted");
  if (animating_)
    facts.push_back("animating " + std::to_string(animationImages_.size()) + " images");
}

}  // namespace platform
