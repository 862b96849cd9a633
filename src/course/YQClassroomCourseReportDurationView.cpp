/*
 * Stacks a centred picture over a centred text and leaves its own size to the owner. The setters
 * only store values and request a constraint pass; the positions are set in updateConstraints.
 */
#include "course/YQClassroomCourseReportDurationView.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"

YQClassroomCourseReportDurationView::YQClassroomCourseReportDurationView() {
  setBackgroundColor(platform::Color::clear());
  imageView_ = std::make_shared<platform::ImageView>();
  label_ = std::make_shared<platform::Label>();
  label_->setFont(platform::Font::system(19));
  label_->setTextColor(platform::Color::rgb(219, 233, 219));
  label_->setTextAlignment(platform::TextAlignment::Center);
  addSubview(imageView_);
  addSubview(label_);
  setNeedsUpdateConstraints();
}

void YQClassroomCourseReportDurationView::setDuration(std::optional<std::string> duration) {
  duration_ = std::move(duration);
  // A missing duration shows as empty text, while duration() still reports it as missing.
  label_->setText(duration_.value_or(""));
  setNeedsUpdateConstraints();
}

void YQClassroomCourseReportDurationView::setImage(platform::ImagePtr image) {
  imageView_->setImage(std::move(image));
  setNeedsUpdateConstraints();
}

void YQClassroomCourseReportDurationView::updateConstraints() {
  // The picture holds to the top and the label to the bottom, with nothing tying them together, so
  // the height given from outside decides the gap between them.
  imageView_->updateConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(0);
    make.centerX().equalTo(0);
  });
  label_->updateConstraints([](platform::ConstraintMaker& make) {
    make.left().equalTo(0);
    make.right().equalTo(0);
    make.bottom().equalTo(0);
  });
}
