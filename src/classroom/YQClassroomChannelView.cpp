/*
 * Builds a round picture button with a centred white name under it. The constructor makes both
 * subviews and asks for a constraint pass; updateConstraints() then lays them out once, guarded by
 * constrained_.
 */
#include "classroom/YQClassroomChannelView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

YQClassroomChannelView::YQClassroomChannelView() {
  setUserInteractionEnabled(true);
  avatarButton_ = platform::Button::make(platform::ButtonType::Custom);
  avatarButton_->layer().setCornerRadius(kAvatarSize / 2);
  avatarButton_->setClipsToBounds(true);
  addSubview(avatarButton_);
  nameLabel_ = std::make_shared<platform::Label>();
  nameLabel_->setFont(platform::Font::system(15));
  nameLabel_->setTextAlignment(platform::TextAlignment::Center);
  nameLabel_->setTextColor(platform::Color::white());
  addSubview(nameLabel_);
  setNeedsUpdateConstraints();
}

// The constraints wait for this pass because shared_from_this() can't be used in the constructor,
// before a shared_ptr owns the view.
void YQClassroomChannelView::updateConstraints() {
  if (constrained_) return;
  constrained_ = true;
  auto self = shared_from_this();
  avatarButton_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(self);
    make.centerX().equalTo(self);
    make.width().height().equalTo(kAvatarSize);
  });
  nameLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(avatarButton_->bottomAnchor()).offset(kNameGap);
    make.left().right().bottom().equalTo(self);
    // The label spans the view, so a long name widens the whole column, while a short one still
    // leaves room for the picture.
    make.width().greaterThanOrEqualTo(avatarButton_).priorityHigh();
  });
}
