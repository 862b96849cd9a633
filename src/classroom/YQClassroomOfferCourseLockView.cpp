/*
 * Builds a dimming layer, a picture and a text once in the constructor and leaves their placing to
 * the layout passes. The picture and the text get constraints on the first constraint pass, while
 * the layer, which takes no constraints, has its frame copied from the view's bounds on every
 * layout.
 */
#include "classroom/YQClassroomOfferCourseLockView.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"

using platform::Color;

YQClassroomOfferCourseLockView::YQClassroomOfferCourseLockView()
    : shapeLayer_(std::make_shared<platform::ShapeLayer>()),
      lockView_(
          std::make_shared<platform::ImageView>(platform::Image::named("classroom-course-locked"))),
      lockLabel_(std::make_shared<platform::Label>()) {
  shapeLayer_->setBackgroundColor(Color::black().withAlpha(0.5));
  lockLabel_->setFont(platform::Font::system(15));
  lockLabel_->setTextColor(Color::white());
  lockLabel_->setNumberOfLines(2);
  lockLabel_->setLineBreakMode(platform::LineBreakMode::CharWrap);
  lockLabel_->setTextAlignment(platform::TextAlignment::Center);
  lockLabel_->setText(kLockText);
  addSubview(lockView_);
  addSubview(lockLabel_);
  // Below the picture and the text (the subviews draw over the view's own layers).
  layer().insertSublayer(shapeLayer_, 0);
}

// Constraint passes can repeat, so the flag lets only the first one make the constraints; without
// it each pass would make the same set again.
void YQClassroomOfferCourseLockView::updateConstraints() {
  if (!constraintsMade_) {
    constraintsMade_ = true;
    lockView_->makeConstraints([&](platform::ConstraintMaker& make) {
      make.top().equalTo(44);
      make.centerX().equalTo(0);
    });
    lockLabel_->makeConstraints([&](platform::ConstraintMaker& make) {
      make.top().equalTo(lockView_->bottomAnchor()).offset(14);
      make.centerX().equalTo(0);
    });
  }
  platform::View::updateConstraints();
}

void YQClassroomOfferCourseLockView::layoutSubviews() {
  platform::View::layoutSubviews();
  // Follows every change of size; without this the layer would keep its old frame.
  shapeLayer_->setFrame(bounds());
}
