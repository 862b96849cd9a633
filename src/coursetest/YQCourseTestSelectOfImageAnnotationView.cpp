#include "coursetest/YQCourseTestSelectOfImageAnnotationView.h"

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

YQCourseTestSelectOfImageAnnotationView::YQCourseTestSelectOfImageAnnotationView()
    : contentView_(std::make_shared<platform::View>()),
      label_(std::make_shared<platform::Label>()),
      arrowView_(std::make_shared<platform::ImageView>(
          platform::Image::named("course-test-select-image-arrow"))) {
  setBackgroundColor(platform::Color::clear());
  contentView_->setBackgroundColor(platform::Color::white());
  contentView_->layer().setCornerRadius(4);
  contentView_->setClipsToBounds(true);
  label_->setTextColor(platform::Color::rgb(36, 199, 79));
  label_->setFont(platform::Font::system(17));
  label_->setTextAlignment(platform::TextAlignment::Center);
  addSubview(contentView_);
  contentView_->addSubview(label_);
  addSubview(arrowView_);
  contentView_->makeConstraints(
      [](platform::ConstraintMaker& make) { make.top().left().right().equalTo(0); });
  label_->makeConstraints([](platform::ConstraintMaker& make) { make.edges().inset(10); });
  arrowView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(contentView_->bottomAnchor()).offset(0.5);
    make.bottom().equalTo(0);
    make.centerX().equalTo(0);
  });
}

void YQCourseTestSelectOfImageAnnotationView::setAnnotation(std::optional<std::string> annotation) {
  annotation_ = std::move(annotation);
  label_->setText(annotation_.value_or(std::string()));
  setNeedsLayout();
  layoutIfNeeded();
}
