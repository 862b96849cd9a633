#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace platform {
class ImageView;
}

// A row of star pictures showing a rating: a full star for each whole point, a half star for a
// remaining fraction, empty stars for the rest.
class YQRatingView : public platform::View {
 public:
  YQRatingView();
  explicit YQRatingView(const platform::Rect& frame);

  std::int64_t maxRating() const { return maxRating_; }
  // Makes that many stars anew.
  void setMaxRating(std::int64_t maxRating);
  double rating() const { return rating_; }
  void setRating(double rating);
  const platform::ImagePtr& fullStarImage() const { return fullStarImage_; }
  void setFullStarImage(platform::ImagePtr image);
  const platform::ImagePtr& halfStarImage() const { return halfStarImage_; }
  void setHalfStarImage(platform::ImagePtr image);
  const platform::ImagePtr& emptyStarImage() const { return emptyStarImage_; }
  void setEmptyStarImage(platform::ImagePtr image);
  // The gap between stars.
  double marginLeft() const { return marginLeft_; }
  void setMarginLeft(double margin) { marginLeft_ = margin, setNeedsLayout(); }
  platform::Size minImageSize() const { return minImageSize_; }
  void setMinImageSize(platform::Size size) { minImageSize_ = size, setNeedsLayout(); }
  bool editable() const { return editable_; }
  void setEditable(bool editable) { editable_ = editable; }
  const std::function<void(double)>& valueChange() const { return valueChange_; }
  void setValueChange(std::function<void(double)> change) { valueChange_ = std::move(change); }
  const std::vector<std::shared_ptr<platform::ImageView>>& imageViews() const {
    return imageViews_;
  }

  // Draws each star for the rating.
  void refreshView();
  void layoutSubviews() override;
  std::string className() const override { return "YQRatingView"; }

 private:
  void setupView();
  void makeStars();

  std::int64_t maxRating_ = 5;
  double rating_ = 5.0;
  platform::ImagePtr fullStarImage_;
  platform::ImagePtr halfStarImage_;
  platform::ImagePtr emptyStarImage_;
  double marginLeft_ = 4;
  platform::Size minImageSize_{11, 11};
  bool editable_ = false;
  std::function<void(double)> valueChange_;
  std::vector<std::shared_ptr<platform::ImageView>> imageViews_;
};
