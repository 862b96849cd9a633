/*
 * Shows a text in a rounded white box with an arrow image centred below it. The text drives the
 * size: setting it changes the label, invalidates the intrinsic size and forces a layout pass,
 * while the constraints themselves are installed a single time and never change.
 */
#include "coursetest/YQCourseTestSelectOfImageAnnotationView.h"

#include <algorithm>

#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

namespace {
constexpr double kPadding = 10;
constexpr double kArrowGap = 0.5;
}  // namespace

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
  setNeedsUpdateConstraints();
}

void YQCourseTestSelectOfImageAnnotationView::updateConstraints() {
  // setAnnotation asks for a constraint update on each call, so this flag keeps a second set from
  // being added to the first.
  if (constrained_) return;
  constrained_ = true;
  contentView_->makeConstraints(
      [](platform::ConstraintMaker& make) { make.top().left().right().equalTo(0); });
  label_->makeConstraints(
      [&](platform::ConstraintMaker& make) { make.edges().equalTo(contentView_).inset(kPadding); });
  arrowView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(contentView_->bottomAnchor()).offset(kArrowGap);
    make.bottom().equalTo(0);
    make.centerX().equalTo(0);
  });
}

platform::Size YQCourseTestSelectOfImageAnnotationView::intrinsicContentSize() const {
  const auto text = label_->intrinsicContentSize();
  const auto arrow = arrowView_->intrinsicContentSize();
  // Must match the paddings and gap used in updateConstraints. A 40 by 20 text over a 12 by 8
  // arrow gives a width of max(60, 12) = 60 and a height of 20 + 20 + 0.5 + 8 = 48.5.
  return {std::max(text.width + 2 * kPadding, arrow.width),
          text.height + 2 * kPadding + kArrowGap + arrow.height};
}

void YQCourseTestSelectOfImageAnnotationView::setAnnotation(std::optional<std::string> annotation) {
  annotation_ = std::move(annotation);
  label_->setText(annotation_.value_or(std::string()));
  // The size is computed from the label, so it goes stale as soon as the text changes.
  invalidateIntrinsicContentSize();
  setNeedsUpdateConstraints();
  // The bubble's place and size come from the view it stands in.
  if (auto parent = superview()) {
    parent->layoutIfNeeded();
  } else {
    layoutIfNeeded();
  }
}
