#include "share/YQShareIconView.h"

#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"

YQShareIconView::YQShareIconView()
    : iconButton_(platform::Button::make()), iconLabel_(std::make_shared<platform::Label>()) {
  iconLabel_->setFont(platform::Font::system(14));
  iconLabel_->setTextColor(platform::Color::rgb(0x33, 0x33, 0x33));
  iconLabel_->setTextAlignment(platform::TextAlignment::Center);
  addSubview(iconButton_);
  addSubview(iconLabel_);
}

// Made at the first layout: the constraints need this view fully made.
void YQShareIconView::updateConstraints() {
  if (constraintsMade_) return;
  constraintsMade_ = true;
  // The caption is part of the target: a tap on it is a tap on the icon.
  std::weak_ptr<platform::Button> button = iconButton_;
  addGestureRecognizer(
      std::make_shared<platform::TapGestureRecognizer>([button](platform::GestureRecognizer&) {
        if (auto icon = button.lock()) icon->sendActions(platform::ControlEventTouchUpInside);
      }));
  // Numbers are offsets from this view's own edges.
  iconButton_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(0);
    make.centerX().equalTo(0);
  });
  iconLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(iconButton_->bottomAnchor()).offset(8);
    make.left().equalTo(0);
    make.right().equalTo(0);
    make.bottom().equalTo(0);
    make.width().greaterThanOrEqualTo(iconButton_->widthAnchor()).priorityHigh();
  });
}
