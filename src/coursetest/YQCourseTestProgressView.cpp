/*
 * Sizes a fill inside a clipped track. The fill width is worked out again from the current bounds
 * whenever the maximum, the value or the layout changes, so both numbers may be set before the
 * view has a size.
 */
#include "coursetest/YQCourseTestProgressView.h"

#include "foundation/YQTheme.h"
#include "platform/ui/Layer.h"

YQCourseTestProgressView::YQCourseTestProgressView()
    : progressLayer_(std::make_shared<platform::View>()) {
  setBackgroundColor(platform::Color::rgb(240, 240, 240));
  setClipsToBounds(true);
  progressLayer_->setBackgroundColor(yq_themeColor());
  progressLayer_->setFrame({0, 0, 0, 0});
  addSubview(progressLayer_);
}

void YQCourseTestProgressView::setMaxValue(std::int64_t maxValue) {
  if (maxValue < 0) return;
  maxValue_ = maxValue;
  updateProgress();
}

void YQCourseTestProgressView::setValue(std::int64_t value) {
  if (value < 0) return;
  value_ = value;
  updateProgress();
}

void YQCourseTestProgressView::updateProgress() {
  // Keeps the division below from dividing by zero. With width 200, maximum 4 and value 1 the fill
  // is 50 wide.
  if (maxValue_ == 0) return;
  const auto size = bounds().size;
  // A value above the maximum overflows the track, which clips it.
  progressLayer_->setFrame(
      {0, 0, size.width / static_cast<double>(maxValue_) * static_cast<double>(value_),
       size.height});
}

void YQCourseTestProgressView::layoutSubviews() {
  const double radius = bounds().size.height / 2;
  layer().setCornerRadius(radius);
  progressLayer_->layer().setCornerRadius(radius);
  updateProgress();
}
