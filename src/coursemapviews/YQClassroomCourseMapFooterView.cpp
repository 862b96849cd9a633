/*
 * Fills the row that shows a channel's icon and name. The constructor creates both subviews
 * through their lazy accessors, and creating the label reads its font and colour from the config
 * once. A new address goes to the shared image loader together with the icon view, while a new
 * name goes through updateView, which writes the text and asks for constraints and layout. The
 * constraints are added a single time, by the first updateConstraints.
 */
#include "coursemapviews/YQClassroomCourseMapFooterView.h"

#include "coursemapviews/YQClassroomCourseMapConfig.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

YQClassroomCourseMapFooterView::YQClassroomCourseMapFooterView() {
  addSubview(iconView());
  addSubview(channelLabel());
}

const std::shared_ptr<YQClassroomCourseMapConfig>& YQClassroomCourseMapFooterView::config() {
  if (!config_) config_ = YQClassroomCourseMapConfig::configWithMapType(0);
  return config_;
}

const std::shared_ptr<platform::ImageView>& YQClassroomCourseMapFooterView::iconView() {
  if (!iconView_) iconView_ = std::make_shared<platform::ImageView>();
  return iconView_;
}

const std::shared_ptr<platform::Label>& YQClassroomCourseMapFooterView::channelLabel() {
  if (!channelLabel_) {
    channelLabel_ = std::make_shared<platform::Label>();
    // A font or colour that the config leaves unset keeps the label's default.
    if (config()->channelNameFont) channelLabel_->setFont(*config()->channelNameFont);
    if (config()->channelNameColor) channelLabel_->setTextColor(*config()->channelNameColor);
  }
  return channelLabel_;
}

void YQClassroomCourseMapFooterView::setChannelIconUrl(std::optional<std::string> url) {
  channelIconUrl_ = std::move(url);
  platform::ImageLoader::shared().setImage(iconView(), channelIconUrl_);
}

void YQClassroomCourseMapFooterView::setChannelName(std::optional<std::string> name) {
  channelName_ = std::move(name);
  updateView();
}

void YQClassroomCourseMapFooterView::updateView() {
  // A missing name becomes empty text, so an earlier name does not stay visible.
  channelLabel()->setText(channelName_.value_or(""));
  setNeedsUpdateConstraints();
  layoutIfNeeded();
}

void YQClassroomCourseMapFooterView::updateConstraints() {
  if (constrained_) return;
  constrained_ = true;
  auto self = shared_from_this();
  iconView()->makeConstraints([&](platform::ConstraintMaker& make) {
    make.left().equalTo(self).offset(32);
    make.centerY().equalTo(self);
    // Natural size; nothing at all until the icon has arrived.
    make.width().height().equalTo(0).priority(platform::LayoutPriority::FittingSizeLevel);
  });
  // With the icon still zero wide the label starts at 32 + 14 = 46 from the left edge; an icon 40
  // wide moves it to 86.
  channelLabel()->makeConstraints([&](platform::ConstraintMaker& make) {
    make.left().equalTo(iconView()->rightAnchor()).offset(14);
    make.centerY().equalTo(self);
  });
}
