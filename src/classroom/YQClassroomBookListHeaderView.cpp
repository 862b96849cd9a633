/*
 * Shows the introduction picture and sizes it from its address. The static size method serves both
 * the list, which reserves the header's room, and this view's own constraints, so the two agree.
 */
#include "classroom/YQClassroomBookListHeaderView.h"

#include "foundation/YQTool.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"

platform::Size YQClassroomBookListHeaderView::imageSizeForURL(const std::optional<std::string>& url,
                                                              double screenWidth) {
  const auto size = YQTool::imageSizeFromURL(url.value_or(""));
  if (size.width > 0 && size.height > 0) {
    // A 750 by 300 picture on a screen 375 wide has ratio 2.5 and becomes 150 high.
    return {screenWidth, screenWidth / (size.width / size.height)};
  }
  return {};
}

YQClassroomBookListHeaderView::YQClassroomBookListHeaderView() {
  coverView_ = std::make_shared<platform::ImageView>();
  addSubview(coverView_);
  setNeedsUpdateConstraints();
}

void YQClassroomBookListHeaderView::setImageUrl(const std::optional<std::string>& url) {
  // A new view has no address, so a first call without one also returns here and sets no
  // placeholder.
  if (url == imageUrl_) return;
  imageUrl_ = url;
  platform::ImageLoader::shared().setImage(
      coverView_, url, platform::Image::named("reader-club-big-image-placeholder"));
  setNeedsUpdateConstraints();
  layoutIfNeeded();
}

platform::Size YQClassroomBookListHeaderView::imageSizeFromURL() const {
  return imageSizeForURL(imageUrl_, platform::Display::main().size().width);
}

void YQClassroomBookListHeaderView::updateConstraints() {
  auto self = shared_from_this();
  const auto size = imageSizeFromURL();
  coverView_->remakeConstraints([&](platform::ConstraintMaker& make) {
    make.top().left().right().equalTo(self);
    make.bottom().equalTo(self).offset(-kBottomGap);
    // The left and right edges already fix the width, so this one has a lower priority and can
    // give way if the header is not as wide as the screen.
    make.width().equalTo(size.width).priorityHigh();
    make.height().equalTo(size.height);
  });
}
