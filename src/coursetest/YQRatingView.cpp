/*
 * Builds one image view per possible point and repaints or repositions them as settings change.
 * Both constructors go through setupView, which loads the pictures before makeStars so that the
 * first refreshView has them. A change of rating or picture only swaps images in the existing
 * views, while a new maximum rebuilds the row and asks for a layout.
 */
#include "coursetest/YQRatingView.h"

#include <algorithm>

#include "platform/ui/ImageView.h"

YQRatingView::YQRatingView() { setupView(); }

YQRatingView::YQRatingView(const platform::Rect& frame) {
  setFrame(frame);
  setupView();
}

void YQRatingView::setupView() {
  fullStarImage_ = platform::Image::named("classroom-star-full");
  emptyStarImage_ = platform::Image::named("classroom-star-empty");
  halfStarImage_ = emptyStarImage_;
  makeStars();
}

void YQRatingView::makeStars() {
  for (const auto& star : imageViews_) star->removeFromSuperview();
  imageViews_.clear();
  for (std::int64_t i = 0; i < maxRating_; ++i) {
    auto star = std::make_shared<platform::ImageView>();
    star->setContentMode(platform::ContentMode::ScaleAspectFit);
    addSubview(star);
    imageViews_.push_back(star);
  }
  refreshView();
}

void YQRatingView::setMaxRating(std::int64_t maxRating) {
  maxRating_ = std::max<std::int64_t>(0, maxRating);
  makeStars();
  setNeedsLayout();
}

void YQRatingView::setRating(double rating) {
  rating_ = rating;
  refreshView();
}

void YQRatingView::setFullStarImage(platform::ImagePtr image) {
  fullStarImage_ = std::move(image);
  refreshView();
}

void YQRatingView::setHalfStarImage(platform::ImagePtr image) {
  halfStarImage_ = std::move(image);
  refreshView();
}

void YQRatingView::setEmptyStarImage(platform::ImagePtr image) {
  emptyStarImage_ = std::move(image);
  refreshView();
}

// With a rating of 3.5, stars 0 to 2 are full, star 3 is half because 3.5 lies between 3 and 4,
// and star 4 is empty.
void YQRatingView::refreshView() {
  for (std::size_t i = 0; i < imageViews_.size(); ++i) {
    const double star = static_cast<double>(i);
    imageViews_[i]->setImage(rating_ >= star + 1 ? fullStarImage_
                             : rating_ > star    ? halfStarImage_
                                                 : emptyStarImage_);
  }
}

void YQRatingView::layoutSubviews() {
  platform::View::layoutSubviews();
  if (!emptyStarImage_ || imageViews_.empty()) return;
  const double n = static_cast<double>(imageViews_.size());
  const auto size = bounds().size;
  // Five stars in a width of 100 with gaps of 4 get (100 - 16) / 5 = 16.8 each. In a width of 50
  // the result, 6.8, is raised to the minimum of 11 and the row runs past the bounds.
  const double width = std::max(minImageSize_.width, (size.width - (n - 1) * marginLeft_) / n);
  const double height = std::max(minImageSize_.height, size.height);
  for (std::size_t i = 0; i < imageViews_.size(); ++i) {
    imageViews_[i]->setFrame({static_cast<double>(i) * (width + marginLeft_), 0, width, height});
  }
}
