/*
 * Stacks a disc, a round avatar button and a name, and switches them between a plain and a chosen
 * look. Construction sets the fixed styling and asks for a constraint pass, which ties the three
 * views together. Later highlighting changes only the disc's visibility and the name's colour, so
 * the entry keeps its size.
 */
#include "usercells/YQUserDiaryBabyView.h"

#include "foundation/YQTheme.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

namespace {
const platform::Color kHighlight = platform::Color::rgb(255, 177, 177);
}  // namespace

YQUserDiaryBabyView::YQUserDiaryBabyView()
    : highlightedView_(std::make_shared<platform::View>()),
      avatarView_(platform::Button::make(platform::ButtonType::Custom)),
      nameLabel_(std::make_shared<platform::Label>()) {
  highlightedView_->setHidden(true);
  highlightedView_->setBackgroundColor(kHighlight);
  // Half of the disc's 44-point side, as the avatar's 20 is half of 40; a radius and its size in
  // updateConstraints must change together to stay round.
  highlightedView_->layer().setCornerRadius(22);
  highlightedView_->layer().setMasksToBounds(true);
  avatarView_->layer().setCornerRadius(20);
  avatarView_->layer().setMasksToBounds(true);
  nameLabel_->setFont(platform::Font::system(13));
  nameLabel_->setTextColor(yq_titleColor());
  nameLabel_->setTextAlignment(platform::TextAlignment::Center);
  nameLabel_->setLineBreakMode(platform::LineBreakMode::TruncateTail);
  // Added before the avatar, so the avatar covers the middle of the disc.
  addSubview(highlightedView_);
  addSubview(avatarView_);
  addSubview(nameLabel_);

  setNeedsUpdateConstraints();
}

// Placed in the constraint pass: a view cannot refer to itself while it is being made.
void YQUserDiaryBabyView::updateConstraints() {
  auto avatar = avatarView_;
  highlightedView_->updateConstraints([&](platform::ConstraintMaker& make) {
    make.center().equalTo(avatar);
    make.width().equalTo(44);
    make.height().equalTo(44);
  });
  avatarView_->updateConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(0);
    // The two insets and the fixed width make the entry 10 + 40 + 10 = 60 points wide, which also
    // limits the name.
    make.left().equalTo(10);
    make.right().equalTo(-10);
    make.width().equalTo(40);
    make.height().equalTo(40);
  });
  nameLabel_->updateConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(avatar->bottomAnchor()).offset(10);
    make.left().right().bottom().equalTo(0);
  });
}

void YQUserDiaryBabyView::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  highlightedView_->setHidden(!highlighted);
  nameLabel_->setTextColor(highlighted ? kHighlight : platform::Color::rgb(51, 51, 51));
  setNeedsLayout();
}
