/*
 * Builds the parts of a cover row and leaves subclasses to drive them through two protected
 * helpers. The constructor sets the looks and the stacking order, makeRowConstraints() sets the
 * positions, and showMediaBadge() picks the badge for a record. No part has a position until
 * makeRowConstraints() has run.
 */
#include "widgets/YQCoverRowCell.h"

#include <vector>

#include "foundation/YQTheme.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

YQCoverRowCell::YQCoverRowCell(platform::TableViewCellStyle style, std::string identifier)
    : TableViewCell(style, std::move(identifier)) {
  coverView_ = std::make_shared<platform::ImageView>();
  coverMaskView_ = std::make_shared<platform::View>();
  coverMaskView_->setBackgroundColor(platform::Color::white(0, 0.4));
  coverMaskView_->setClipsToBounds(true);
  mediaTypeView_ = std::make_shared<platform::ImageView>();
  titleLabel_ = std::make_shared<platform::Label>();
  titleLabel_->setFont(platform::Font::system(13.5));
  titleLabel_->setTextColor(yq_titleColor());
  titleLabel_->setNumberOfLines(3);
  titleLabel_->setLineBreakMode(platform::LineBreakMode::TruncateTail);
  authorLabel_ = std::make_shared<platform::Label>();
  authorLabel_->setFont(platform::Font::system(12));
  authorLabel_->setTextColor(yq_contentColor());
  // The list order is the stacking order: the veil lies over the cover and the badge over the
  // veil.
  for (const auto& view : std::vector<std::shared_ptr<platform::View>>{
           coverView_, coverMaskView_, mediaTypeView_, titleLabel_, authorLabel_}) {
    contentView()->addSubview(view);
  }
}

bool YQCoverRowCell::makeRowConstraints() {
  // The flag keeps a repeated call from adding the same constraints twice, and the result lets a
  // subclass add its own just once.
  if (constrained_) return false;
  constrained_ = true;
  auto cover = coverView_;
  coverView_->makeConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(9);
    make.left().equalTo(10);
    make.size().equalTo(platform::Size{70, 70});
  });
  coverMaskView_->makeConstraints(
      [cover](platform::ConstraintMaker& make) { make.edges().equalTo(cover); });
  mediaTypeView_->makeConstraints(
      [cover](platform::ConstraintMaker& make) { make.center().equalTo(cover); });
  titleLabel_->makeConstraints([cover](platform::ConstraintMaker& make) {
    make.top().equalTo(13);
    // The cover ends at 10 + 70 = 80, so the title and the author both start 87 from the left
    // edge.
    make.left().equalTo(cover->rightAnchor()).offset(7);
    make.right().equalTo(-10);
  });
  authorLabel_->makeConstraints([cover](platform::ConstraintMaker& make) {
    make.left().equalTo(cover->rightAnchor()).offset(7);
    make.bottom().equalTo(cover->bottomAnchor()).offset(-1);
  });
  return true;
}

bool YQCoverRowCell::showMediaBadge(const std::optional<std::string>& contentType) {
  if (contentType == "3") {
    mediaTypeView_->setImage(platform::Image::named("user-offline-audio"));
  } else if (contentType == "2") {
    mediaTypeView_->setImage(platform::Image::named("user-offline-video"));
  } else {
    // A record without a content type also ends here, since an empty optional equals neither
    // string.
    coverMaskView_->setHidden(true);
    return false;
  }
  return true;
}
