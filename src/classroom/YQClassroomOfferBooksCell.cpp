/*
 * Shows one book cover that fills the whole cell: the constructor pins the image view to the
 * content view, and updateWithCoverUrl() hands it the address together with a bundled default
 * picture.
 */
#include "classroom/YQClassroomOfferBooksCell.h"

#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"

YQClassroomOfferBooksCell::YQClassroomOfferBooksCell() {
  coverView_ = std::make_shared<platform::ImageView>();
  auto content = contentView();
  content->addSubview(coverView_);
  coverView_->makeConstraints(
      [&](platform::ConstraintMaker& make) { make.edges().equalTo(content); });
}

void YQClassroomOfferBooksCell::updateWithCoverUrl(const std::optional<std::string>& url) {
  platform::ImageLoader::shared().setImage(coverView_, url,
                                           platform::Image::named("classroom-booklist-default"));
  setNeedsLayout();
}
