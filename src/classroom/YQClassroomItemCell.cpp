/*
 * Shows a picture over a name strip. The constructor builds the views and their constraints once;
 * updateWithCoverUrl() then changes only the contents, so one cell can serve many items.
 */
#include "classroom/YQClassroomItemCell.h"

#include "foundation/YQTheme.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

YQClassroomItemCell::YQClassroomItemCell() {
  auto content = contentView();
  coverView_ = std::make_shared<platform::ImageView>();
  channelBgView_ = std::make_shared<platform::View>();
  channelBgView_->setBackgroundColor(yq_lineColor());
  channelLabel_ = std::make_shared<platform::Label>();
  channelLabel_->setFont(platform::Font::system(15));
  channelLabel_->setTextColor(yq_titleColor());
  channelLabel_->setTextAlignment(platform::TextAlignment::Center);
  channelLabel_->setBackgroundColor(platform::Color::white());
  content->addSubview(coverView_);
  content->addSubview(channelBgView_);
  channelBgView_->addSubview(channelLabel_);
  coverView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().left().right().equalTo(content);
    // The cover ends where the strip begins, so it takes whatever height the 22.5 strip leaves.
    make.bottom().equalTo(channelBgView_->topAnchor());
  });
  channelBgView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.left().right().bottom().equalTo(content);
    make.height().equalTo(kNameHeight);
  });
  // The white label is inset by 0.5 inside the grey strip, and the rim left uncovered is the thin
  // frame.
  channelLabel_->makeConstraints(
      [&](platform::ConstraintMaker& make) { make.edges().equalTo(channelBgView_).inset(0.5); });
}

void YQClassroomItemCell::updateWithCoverUrl(const std::optional<std::string>& url,
                                             const std::optional<std::string>& channelName) {
  platform::ImageLoader::shared().setImage(coverView_, url,
                                           platform::Image::named("classroom-channel-default"));
  // A missing name clears the label, so a reused cell doesn't keep the earlier one.
  channelLabel_->setText(channelName.value_or(""));
  setNeedsLayout();
}
