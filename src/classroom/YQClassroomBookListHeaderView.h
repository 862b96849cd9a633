#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/CollectionReusableView.h"

namespace platform {
class ImageView;
}

// The book list's header: the channel's introduction picture across the screen, 15 above the
// first book.
class YQClassroomBookListHeaderView : public platform::CollectionReusableView {
 public:
  static constexpr double kBottomGap = 15;
  static std::string reuseIdentifier() { return "YQClassroomBookListHeaderView"; }
  // The picture's size for its address on a screen this wide: the screen's width and the
  // height of its "w" and "h" when both are above 0, else no size.
  static platform::Size imageSizeForURL(const std::optional<std::string>& url, double screenWidth);

  YQClassroomBookListHeaderView();

  const std::optional<std::string>& imageUrl() const { return imageUrl_; }
  // The same address again loads nothing.
  void setImageUrl(const std::optional<std::string>& url);
  platform::Size imageSizeFromURL() const;
  const std::shared_ptr<platform::ImageView>& coverView() const { return coverView_; }

  void updateConstraints() override;
  std::string className() const override { return "YQClassroomBookListHeaderView"; }

 private:
  std::optional<std::string> imageUrl_;
  std::shared_ptr<platform::ImageView> coverView_;
};
