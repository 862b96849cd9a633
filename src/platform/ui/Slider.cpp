/*
 * Turns finger positions into values and back. thumbCenterX() maps the value to a place on the
 * track and follow() does the reverse, both using thumbWidth(), so they must change together. A
 * drag runs through beginTracking(), continueTracking() and endTracking(), which decide when
 * value-changed is sent; setValue() itself sends nothing.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/base/ScreenChanges.h"

namespace platform {

void Slider::setValue(double value, bool) { value_ = std::clamp(value, minimum_, maximum_); }

void Slider::setMinimumValue(double minimum) {
  ScreenChanges::mark();
  minimum_ = minimum;
  // Raising the minimum past the maximum pulls the maximum along, since std::clamp needs ordered
  // bounds: 0..1 with minimum 5 becomes 5..5, and the value 5.
  maximum_ = std::max(maximum_, minimum_);
  setValue(value_);
}

void Slider::setMaximumValue(double maximum) {
  ScreenChanges::mark();
  maximum_ = maximum;
  minimum_ = std::min(minimum_, maximum_);
  setValue(value_);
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

double Slider::thumbWidth() const {
  const auto thumb = thumbImage(state());
  const double width = thumb && thumb->size().width > 0 ? thumb->size().width : kDefaultThumbWidth;
  return std::min(width, bounds().width());
}

double Slider::thumbCenterX() const {
  const double span = maximum_ - minimum_;
  const double fraction = span > 0 ? (value_ - minimum_) / span : 0;
  // The centre stays half a thumb from either end: width 331, thumb 31 and value 5 in 0..10 give
  // 15.5 + 0.5 * 300 = 165.5.
  return thumbWidth() / 2 + fraction * (bounds().width() - thumbWidth());
}

bool Slider::follow(double x) {
  const double track = bounds().width() - thumbWidth();
  // A thumb as wide as the slider leaves no track; the fraction is then 0, which selects the
  // minimum.
  const double fraction = track > 0 ? std::clamp((x - thumbWidth() / 2) / track, 0.0, 1.0) : 0;
  const double before = value_;
  setValue(minimum_ + fraction * (maximum_ - minimum_));
  return value_ != before;
}

bool Slider::beginTracking(Point point) {
  // As on the phone, a touch beside the thumb does not move it.
  valueAtTouchDown_ = value_;
  // A narrow thumb image still gets the default thumb's reach, 15.5 to either side.
  return std::abs(point.x - thumbCenterX()) <= std::max(thumbWidth() / 2, kDefaultThumbWidth / 2);
}

bool Slider::continueTracking(Point point) {
  if (follow(point.x) && continuous_) sendActions(ControlEventValueChanged);
  return true;
}

void Slider::endTracking(Point point) {
  if (!isTracking()) return;  // the touch began beside the thumb
  const bool moved = follow(point.x);
  // A slider that is not continuous tells its value once, when the finger lifts.
  if (continuous_ ? moved : value_ != valueAtTouchDown_) sendActions(ControlEventValueChanged);
}

void Slider::describe(std::vector<std::string>& facts) const {
  facts.push_back("value=" + formatNumber(value_) + " in " + formatNumber(minimum_) + ".." +
                  formatNumber(maximum_));
  Control::describe(facts);
}

}  // namespace platform
