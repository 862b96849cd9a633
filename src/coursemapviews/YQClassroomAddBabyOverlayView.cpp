/*
 * Shows a picture button with a caption under it and passes each tap on to the caller's
 * buttonAction. The constructor adds the two subviews through getters that create them on first
 * use, and updateConstraints later places them once, the caption hanging from the button.
 */
#include "coursemapviews/YQClassroomAddBabyOverlayView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

YQClassroomAddBabyOverlayView::YQClassroomAddBabyOverlayView() {
  setBackgroundColor(platform::Color::clear());
  addSubview(button());
  addSubview(titleLabel());
}

const std::shared_ptr<platform::Label>& YQClassroomAddBabyOverlayView::titleLabel() {
  if (!titleLabel_) {
    titleLabel_ = std::make_shared<platform::Label>("添加宝宝开始课程学习");
    titleLabel_->setFont(platform::Font::system(21));
    titleLabel_->setTextColor(platform::Color::white());
    titleLabel_->setTextAlignment(platform::TextAlignment::Center);
  }
  return titleLabel_;
}

const std::shared_ptr<platform::Button>& YQClassroomAddBabyOverlayView::button() {
  if (!button_) {
    button_ = platform::Button::make(platform::ButtonType::Custom);
    button_->setImage(platform::Image::named("classroom-add-baby"));
    // The lambda holds a bare this, since the view owns the button and a shared pointer here would
    // form a cycle.
    button_->addTarget([this](platform::Control& sender) { buttonTapped(sender); },
                       platform::ControlEventTouchUpInside);
  }
  return button_;
}

void YQClassroomAddBabyOverlayView::buttonTapped(platform::Control&) {
  if (buttonAction) buttonAction();
}

void YQClassroomAddBabyOverlayView::updateConstraints() {
  // The constraints are added once, as repeated passes would add them again.
  if (constrained_) return;
  constrained_ = true;
  auto self = shared_from_this();
  button()->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(self).offset(37.5);
    make.centerX().equalTo(self);
  });
  titleLabel()->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(button()->bottomAnchor()).offset(17);
    make.centerX().equalTo(self);
  });
}
