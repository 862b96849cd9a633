/*
 * Fills one round slot of the child switcher with either a loaded picture or the add picture. Both
 * image views are built on first use, put into the content view by the constructor, and pinned
 * later to the same centred square. From then on the address setter decides which of the two is
 * visible.
 */
#include "coursemapviews/YQClassroomCourseMapChangeBabyCell.h"

#include "platform/ui/ImageLoader.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"

YQClassroomCourseMapChangeBabyCell::YQClassroomCourseMapChangeBabyCell() {
  contentView()->addSubview(avatarView());
  contentView()->addSubview(addBabyView());
}

const std::shared_ptr<platform::ImageView>& YQClassroomCourseMapChangeBabyCell::avatarView() {
  if (!avatarView_) {
    avatarView_ = std::make_shared<platform::ImageView>();
    avatarView_->layer().setCornerRadius(19);
    // Half of the 37.5 side is 18.75, so a radius of 19 rounds the square into a circle.
    avatarView_->layer().setBorderWidth(1);
    avatarView_->layer().setBorderColor(platform::Color::white());
    avatarView_->setClipsToBounds(true);
  }
  return avatarView_;
}

const std::shared_ptr<platform::ImageView>& YQClassroomCourseMapChangeBabyCell::addBabyView() {
  if (!addBabyView_) {
    addBabyView_ =
        std::make_shared<platform::ImageView>(platform::Image::named("classroom-add-baby"));
  }
  return addBabyView_;
}

void YQClassroomCourseMapChangeBabyCell::setAvatarUrl(std::optional<std::string> url) {
  avatarUrl_ = std::move(url);
  // Each branch sets both hidden flags, so a reused cell can switch either way with nothing left
  // from its last row.
  if (avatarUrl_) {
    platform::ImageLoader::shared().setImage(avatarView(), avatarUrl_);
    addBabyView()->setHidden(true);
    avatarView()->setHidden(false);
  } else {
    addBabyView()->setImage(platform::Image::named("classroom-add-baby"));
    avatarView()->setHidden(true);
    addBabyView()->setHidden(false);
  }
}

void YQClassroomCourseMapChangeBabyCell::updateConstraints() {
  // Runs once per cell, since a second pass would add the same constraints again.
  if (constrained_) return;
  constrained_ = true;
  auto content = contentView();
  for (const auto& view : {avatarView(), addBabyView()}) {
    view->makeConstraints([&](platform::ConstraintMaker& make) {
      make.width().height().equalTo(37.5);
      make.center().equalTo(content);
    });
  }
}
