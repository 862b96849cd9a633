#include "platform/ui/Slider.h"

#include <algorithm>

namespace platform {

void Slider::setValue(double value, bool) { value_ = std::clamp(value, minimum_, maximum_); }

void Slider::setMinimumValue(double minimum) {
  minimum_ = minimum;
  maximum_ = std::max(maximum_, minimum_);
  setValue(value_);
}

void Slider::setMaximumValue(double maximum) {
  maximum_ = maximum;
  minimum_ = std::min(minimum_, maximum_);
  setValue(value_);
}

bool Slider::beginTracking(Point point) {
  trackingStart_ = point;
  valueAtStart_ = value_;
  return true;
}

bool Slider::continueTracking(Point point) {
  double width = bounds().size.width;
  if (width <= 0) return true;
  double before = value_;
  setValue(valueAtStart_ + (point.x - trackingStart_.x) / width * (maximum_ - minimum_));
  if (continuous_ && value_ != before) sendActions(ControlEventValueChanged);
  return true;
}

void Slider::endTracking(Point) {
  // A slider that is not continuous tells its value once, when the finger lifts.
  if (!continuous_ && value_ != valueAtStart_) sendActions(ControlEventValueChanged);
}

void Slider::setThumbImage(ImagePtr image, unsigned state) { thumbs_[state] = std::move(image); }

ImagePtr Slider::thumbImage(unsigned state) const {
  auto it = thumbs_.find(state);
  if (it == thumbs_.end()) it = thumbs_.find(ControlStateNormal);
  return it == thumbs_.end() ? nullptr : it->second;
}

void Slider::slide(double value) {
  auto keep = shared_from_this();
  touchDown();
  setValue(value);
  sendActions(ControlEventValueChanged);
  touchUp(true);
}

void Slider::describe(std::vector<std::string>& facts) const {
  facts.push_back("value=" + formatNumber(value_) + " in " + formatNumber(minimum_) + ".." +
                  formatNumber(maximum_));
  Control::describe(facts);
}

}  // namespace platform
