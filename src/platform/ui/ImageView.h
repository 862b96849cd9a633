/*
 * Declares a view that chooses between two still images by a highlight flag and also keeps
 * animation settings. The animation state is stored and reported but has no part in choosing the
 * current image or its size.
 */
#pragma once

#include <vector>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace platform {

// Shows an image (or its highlighted image), at the image's size unless constrained.
class ImageView : public View {
 public:
  explicit ImageView(ImagePtr image = nullptr);

  const ImagePtr& image() const { return image_; }
  void setImage(ImagePtr image);
  const ImagePtr& highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(ImagePtr image);
  bool isHighlighted() const { return highlighted_; }
  // Can change the intrinsic size, as the two images may differ in size.
  void setHighlighted(bool highlighted);
  // What it shows now: the highlighted image while highlighted (when there is one).
  ImagePtr currentImage() const;

  const std::vector<ImagePtr>& animationImages() const { return animationImages_; }
  void setAnimationImages(std::vector<ImagePtr> images) {
    animationImages_ = std::move(images);
    ScreenChanges::mark();
  }
  double animationDuration() const { return animationDuration_; }
  void setAnimationDuration(double seconds) {
    animationDuration_ = seconds;
    ScreenChanges::mark();
  }
  int animationRepeatCount() const { return animationRepeatCount_; }
  void setAnimationRepeatCount(int count) {
    animationRepeatCount_ = count;
    ScreenChanges::mark();
  }
  // The list is checked at the moment of the call, so the images must be set first. With an empty
  // list the view ends up not animating, even if it was before.
  void startAnimating() { animating_ = !animationImages_.empty(); }
  void stopAnimating() { animating_ = false; }
  bool isAnimating() const { return animating_; }

  Size intrinsicContentSize() const override;
  std::vector<std::string> shownImageNames() const override;
  void describe(std::vector<std::string>& facts) const override;

 private:
  ImagePtr image_;
  // May be null; a highlighted view then goes on showing image_.
  ImagePtr highlightedImage_;
  bool highlighted_ = false;
  std::vector<ImagePtr> animationImages_;
  double animationDuration_ = 0;
  int animationRepeatCount_ = 0;
  bool animating_ = false;
};

}  // namespace platform
