/*
 * Draws a tab with the child's picture and reports a tap on the picture through didSelectedAvatar.
 * Setting the address runs updateViews, which colours the tab from the config, loads the picture
 * and forces a layout. Constraints are added once, while the corner masks are set again on each
 * layout pass.
 */
#include "coursemapviews/YQClassroomCourseMapAvatarView.h"

#include "coursemapviews/YQClassroomCourseMapConfig.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"

namespace {
// Both the marker and its inner area: the left corners rounded, the right ones square.
const platform::RoundedCornerMask kLeftRounded{platform::CornerTopLeft | platform::CornerBottomLeft,
                                               {20, 20}};
}  // namespace

YQClassroomCourseMapAvatarView::YQClassroomCourseMapAvatarView() {
  addSubview(avatarBgView());
  avatarBgView()->addSubview(avatarView());
  avatarView()->addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>(
      [this](platform::GestureRecognizer&) { avatarGesture(); }));
}

const std::shared_ptr<YQClassroomCourseMapConfig>& YQClassroomCourseMapAvatarView::config() {
  // The getters that colour the views call this, so the config has to be made on first use, with
  // map type 0.
  if (!config_) config_ = YQClassroomCourseMapConfig::configWithMapType(0);
  return config_;
}

const std::shared_ptr<platform::View>& YQClassroomCourseMapAvatarView::avatarBgView() {
  if (!avatarBgView_) {
    avatarBgView_ = std::make_shared<platform::View>();
    avatarBgView_->setBackgroundColor(config()->babyMaskColor);
  }
  return avatarBgView_;
}

const std::shared_ptr<platform::ImageView>& YQClassroomCourseMapAvatarView::avatarView() {
  if (!avatarView_) {
    avatarView_ = std::make_shared<platform::ImageView>();
    avatarView_->setName(kAvatarName);
    // The picture is 37.5 points wide, so a radius of 19, just over half, rounds it to a circle.
    avatarView_->layer().setCornerRadius(19);
    avatarView_->layer().setBorderWidth(1);
    avatarView_->layer().setBorderColor(platform::Color::white());
    avatarView_->setClipsToBounds(true);
    // The tap recognizer is attached to this view, so it has to accept touches.
    avatarView_->setUserInteractionEnabled(true);
  }
  return avatarView_;
}

void YQClassroomCourseMapAvatarView::setAvatarUrl(std::optional<std::string> url) {
  avatarUrl_ = std::move(url);
  updateViews();
}

void YQClassroomCourseMapAvatarView::updateViews() {
  setBackgroundColor(config()->babyBgColor);
  platform::ImageLoader::shared().setImage(avatarView(), avatarUrl_);
  setNeedsUpdateConstraints();
  layoutIfNeeded();
}

void YQClassroomCourseMapAvatarView::updateConstraints() {
  if (constrained_) return;
  constrained_ = true;
  auto self = shared_from_this();
  avatarBgView()->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().right().equalTo(self);
    // The inner area is 1.5 points smaller both ways and pinned top right, so the tab's own colour
    // shows as a thin edge on the left and bottom.
    make.width().equalTo(self).offset(-1.5);
    make.height().equalTo(self).offset(-1.5);
  });
  avatarView()->makeConstraints([&](platform::ConstraintMaker& make) {
    make.width().height().equalTo(37.5);
    make.centerY().equalTo(avatarBgView());
    make.left().equalTo(avatarBgView()).offset(3);
  });
}

// The platform masks a layer by rounded corners, which is all these masks draw.
void YQClassroomCourseMapAvatarView::layoutSubviews() {
  layer().setMask(kLeftRounded);
  avatarBgView()->layer().setMask(kLeftRounded);
}

void YQClassroomCourseMapAvatarView::avatarGesture() {
  if (didSelectedAvatar) didSelectedAvatar();
}
