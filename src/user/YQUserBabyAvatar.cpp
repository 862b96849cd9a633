/*
 * Stacks three sibling views, a ring, a round picture button and a name label, and lets
 * constraints derive the item's size from them. The host fills the button and label through the
 * accessors, and setHighlighted switches between the plain and the marked look.
 */
#include "user/YQUserBabyAvatar.h"

#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

using platform::Color;

namespace {
const Color kNameColor = Color::rgba(0.2, 0.2, 0.2, 1);
const Color kMarkColor = Color::rgba(1.0, 177.0 / 255, 177.0 / 255, 1);
constexpr double kAvatarSize = 51;
// Five points wider than the picture, so with both centred a 2.5 point rim shows around it.
constexpr double kMarkSize = 56;
}  // namespace

YQUserBabyAvatar::YQUserBabyAvatar() {
  highlightedView_ = std::make_shared<platform::View>();
  highlightedView_->setBackgroundColor(kMarkColor);
  highlightedView_->layer().setCornerRadius(kMarkSize / 2);
  highlightedView_->setClipsToBounds(true);
  highlightedView_->setHidden(true);

  avatarButton_ = platform::Button::make(platform::ButtonType::Custom);
  avatarButton_->layer().setCornerRadius(kAvatarSize / 2);
  avatarButton_->setClipsToBounds(true);

  nameLabel_ = std::make_shared<platform::Label>();
  nameLabel_->setFont(platform::Font::system(13));
  nameLabel_->setTextColor(kNameColor);
  nameLabel_->setTextAlignment(platform::TextAlignment::Center);

  // Back to front: the ring, the picture, the name.
  addSubview(highlightedView_);
  addSubview(avatarButton_);
  addSubview(nameLabel_);
  setNeedsUpdateConstraints();
}

void YQUserBabyAvatar::updateConstraints() {
  // Constraints are made once; a later pass would add a second set.
  if (constrained_) return;
  constrained_ = true;
  auto button = avatarButton_;
  avatarButton_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(0);
    make.left().equalTo(10);
    make.right().equalTo(-10);
    // With the 10 point side margins this fixes the item's width at 10 + 51 + 10 = 71, which is
    // kWidth.
    make.width().height().equalTo(kAvatarSize);
  });
  nameLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(button->bottomAnchor()).offset(9);
    // Pinning the bottom closes the vertical chain, so the item's height follows from the picture,
    // the gap of 9 and the name.
    make.left().right().bottom().equalTo(0);
  });
  highlightedView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.center().equalTo(button);
    make.width().height().equalTo(kMarkSize);
  });
}

void YQUserBabyAvatar::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  highlightedView_->setHidden(!highlighted);
  nameLabel_->setTextColor(highlighted ? kMarkColor : kNameColor);
}
