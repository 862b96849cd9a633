/*
 * Draws one book of the list and works out how high its row must be. The height comes from the
 * picture's address alone, so the list can size a row before the picture has loaded.
 * updateWithCoverUrl stores the address, starts the load and forces a layout; updateConstraints
 * then reads the stored address back for the cover's height.
 */
#include "classroom/YQBookListCell.h"

#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

double YQBookListCell::imageHeightForURL(const std::optional<std::string>& url) {
  // With a width of 300 and a height of 400 the ratio is 0.75, so the cover is 140 / 0.75, about
  // 186.7 high. A missing address is looked up as empty text.
  const auto size = YQTool::imageSizeFromURL(url.value_or(""));
  // A size counts only when both values are above 0; anything else gives a square cover.
  if (size.width > 0 && size.height > 0) return kCoverWidth / (size.width / size.height);
  return kCoverWidth;
}

YQBookListCell::YQBookListCell() {
  auto content = contentView();
  coverBackView_ = std::make_shared<platform::View>();
  coverView_ = std::make_shared<platform::ImageView>();
  coverFrontView_ = std::make_shared<platform::View>();
  coverFrontView_->setClipsToBounds(true);
  lockedView_ =
      std::make_shared<platform::ImageView>(platform::Image::named("classroom-book-lock"));
  coverFrontView_->addSubview(lockedView_);
  sequenceLabel_ = std::make_shared<platform::Label>();
  sequenceLabel_->setFont(platform::Font::boldSystem(15));
  sequenceLabel_->setTextColor(platform::Color::white());
  sequenceLabel_->setTextAlignment(platform::TextAlignment::Center);
  // Half of the label's 22 by 22 size, which makes the number's background a circle.
  sequenceLabel_->layer().setCornerRadius(11);
  sequenceLabel_->setClipsToBounds(true);
  content->addSubview(coverBackView_);
  content->addSubview(coverView_);
  content->addSubview(coverFrontView_);
  content->addSubview(sequenceLabel_);
  setNeedsUpdateConstraints();
}

void YQBookListCell::updateConstraints() {
  auto content = contentView();
  const double height = imageHeightFormURL();
  coverView_->remakeConstraints([&](platform::ConstraintMaker& make) {
    make.width().equalTo(kCoverWidth);
    make.height().equalTo(height);
    make.top().equalTo(content).offset(15);
    make.centerX().equalTo(content);
  });
  // As high as the cover but 3 lower and 3 further right, so it shows as an edge along the cover's
  // bottom and right side.
  coverBackView_->remakeConstraints([&](platform::ConstraintMaker& make) {
    make.width().equalTo(kCoverWidth);
    make.height().equalTo(coverView_);
    make.top().equalTo(content).offset(18);
    make.centerX().equalTo(content).offset(3);
  });
  coverFrontView_->remakeConstraints([&](platform::ConstraintMaker& make) {
    make.width().equalTo(kCoverWidth);
    make.top().equalTo(content).offset(15);
    make.centerX().equalTo(content);
    make.height().equalTo(coverBackView_);
  });
  lockedView_->remakeConstraints(
      [&](platform::ConstraintMaker& make) { make.center().equalTo(coverFrontView_); });
  sequenceLabel_->remakeConstraints([&](platform::ConstraintMaker& make) {
    make.width().height().equalTo(22);
    // This closes the vertical chain of 18, the cover's height, 5, 22 and 10. The fixed parts add
    // up to kRowExtra, so an offset changed here must be changed there too, or rowHeight no longer
    // fits the content.
    make.top().equalTo(coverBackView_->bottomAnchor()).offset(5);
    make.centerX().equalTo(content);
    make.bottom().equalTo(content).offset(-10);
  });
}

void YQBookListCell::updateWithCoverUrl(const std::optional<std::string>& url, int sequence,
                                        bool locked) {
  // Stored before layoutIfNeeded below, because updateConstraints takes the cover's height from
  // it.
  coverUrl_ = url;
  // The load's callback holds the cell weakly, so a slow picture does not keep a discarded cell
  // alive. shared_from_this() also means the cell must already be owned by a shared_ptr when this
  // is called.
  std::weak_ptr<YQBookListCell> weak = std::static_pointer_cast<YQBookListCell>(shared_from_this());
  platform::ImageLoader::shared().setImage(coverView_, url,
                                           platform::Image::named("user-bookshelf-default-book"),
                                           nullptr, [weak](auto&&...) {
                                             if (auto self = weak.lock()) {
                                               self->setNeedsUpdateConstraints();
                                               self->setNeedsLayout();
                                             }
                                           });
  sequenceLabel_->setText(std::to_string(sequence));
  sequenceLabel_->setBackgroundColor(locked ? platform::Color::rgb(0x96, 0x98, 0x99)
                                            : yq_themeColor());
  // The lock picture is a subview of this view, so hiding it hides the lock as well.
  coverFrontView_->setHidden(!locked);
  setNeedsUpdateConstraints();
  layoutIfNeeded();
}
