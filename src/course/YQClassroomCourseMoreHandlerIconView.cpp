#include "course/YQClassroomCourseMoreHandlerIconView.h"

#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Label.h"

YQClassroomCourseMoreHandlerIconView::YQClassroomCourseMoreHandlerIconView()
    : iconButton_(platform::Button::make(platform::ButtonType::Custom)),
      iconLabel_(std::make_shared<platform::Label>()) {
  iconLabel_->setFont(platform::Font::system(14));
  iconLabel_->setTextColor(platform::Color::rgb(51, 51, 51));
  iconLabel_->setTextAlignment(platform::TextAlignment::Center);
  addSubview(iconButton_);
  addSubview(iconLabel_);
}

void YQClassroomCourseMoreHandlerIconView::updateConstraints() {
  if (constrained_) return;
  constrained_ = true;
  auto self = shared_from_this();
  iconButton_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(self);
    make.centerX().equalTo(self);
  });
  iconLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(iconButton_->bottomAnchor()).offset(8);
    make.left().right().bottom().equalTo(self);
  });
}
