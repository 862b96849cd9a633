/*
 * Draws a slider line with a thumb and turns touches on it into a value. While the control is
 * enabled, the tracking methods hand their point to follow, which passes a value to setValue; that
 * clamps it, updates the fraction draw uses, sends value changed and asks for a redraw.
 * setSlidePercent goes the other way, from fraction to value. Value changed goes out for changes
 * made by code as well as by finger, so a listener must expect both.
 */
#include "player/LTVideoProgressSlider.h"

#include <algorithm>

#include "platform/ui/GraphicsContext.h"

using platform::Color;
using platform::GraphicsContext;
using platform::Point;
using platform::Rect;

LTVideoProgressSlider::LTVideoProgressSlider(const Rect& frame, long direction)
    : direction_(direction) {
  setFrame(frame);
  setBackgroundColor(Color::clear());
}

std::shared_ptr<LTVideoProgressSlider> LTVideoProgressSlider::initWithFrame(const Rect& frame,
                                                                            long direction) {
  return std::make_shared<LTVideoProgressSlider>(frame, direction);
}

void LTVideoProgressSlider::setMinValue(double value) {
  // Keeps minValue below maxValue, since setValue divides by their difference.
  if (value == minValue_ || value >= maxValue_) return;
  minValue_ = value;
  setNeedsDisplay();
}

void LTVideoProgressSlider::setMaxValue(double value) {
  if (value == maxValue_ || value <= minValue_) return;
  maxValue_ = value;
  setNeedsDisplay();
}

void LTVideoProgressSlider::setValue(double value) {
  value = std::clamp(value, minValue_, maxValue_);
  if (value == value_) return;
  value_ = value;
  slidePercent_ = value / (maxValue_ - minValue_);
  sendActions(platform::ControlEventValueChanged);
  setNeedsDisplay();
}

void LTVideoProgressSlider::setSlidePercent(double percent) {
  // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
  if (!(percent >= 0 && percent <= 1) || percent == slidePercent_) return;
  slidePercent_ = percent;
  value_ = (maxValue_ - minValue_) * percent;
  sendActions(platform::ControlEventValueChanged);
  setNeedsDisplay();
}

void LTVideoProgressSlider::setProgressPercent(double percent) {
  if (!(percent >= 0 && percent <= 1) || percent == progressPercent_) return;
  progressPercent_ = percent;
  setNeedsDisplay();
}

void LTVideoProgressSlider::layoutSubviews() {
  // The drawing depends on the size alone, so a layout pass that leaves it unchanged costs no
  // redraw.
  if (bounds().size != drawnSize_) {
    drawnSize_ = bounds().size;
    setNeedsDisplay();
  }
}

void LTVideoProgressSlider::draw(GraphicsContext& context, const Rect& rect) {
  const double r = thumbRadius_;
  const double w = lineWidth_;
  const double width = rect.width();
  const double height = rect.height();
  // Where a part that covers `fraction` of the line ends.
  auto at = [&](double fraction) -> Point {
    // Both ends are inset by the radius so the thumb stays inside the view: with width 216 and
    // radius 8, fraction 0.5 lands at x = 8 + 200 * 0.5 = 108.
    if (horizontal()) return {r + (width - 2 * r) * fraction, (height - w) / 2};
    // y grows downwards, so 1 - fraction puts 0 at the bottom.
    return {(width - w) / 2, r + (height - 2 * r) * (1 - fraction)};
  };
  const Point start = at(0);
  context.strokeLine(start, at(1), lineColor_, w);
  context.strokeLine(start, at(progressPercent_), progressLineColor_, w);
  const Point thumb = at(slidePercent_);
  // Drawn after the buffered part, so it covers that part where the two overlap.
  context.strokeLine(start, thumb, slidedLineColor_, w);
  context.setShadow(GraphicsContext::Shadow{{2, 2}, 3, Color::black()});
  context.fillEllipse({thumb.x - r, thumb.y - r, 2 * r, 2 * r}, thumbTintColor_.withAlpha(0.5));
  // Cleared here, or the inner dot would cast a shadow as well.
  context.setShadow(std::nullopt);
  const double inner = r / 3;
  context.fillEllipse({thumb.x - inner, thumb.y - inner, 2 * inner, 2 * inner}, thumbTintColor_);
}

void LTVideoProgressSlider::follow(Point point) {
  lastTouch_ = point;
  const double r = thumbRadius_;
  const double range = maxValue_ - minValue_;
  if (horizontal()) {
    const double span = bounds().width() - 2 * r;
    // Undoes the inset of draw: with width 216 and radius 8, x = 58 gives 50 / 200, a quarter of
    // the range. setValue clamps touches beyond the ends; without any span the touch is ignored,
    // which also avoids dividing by zero.
    if (span > 0) setValue(range * (point.x - r) / span);
  } else {
    const double span = bounds().height() - 2 * r;
    if (span > 0) setValue(range * (1 - (point.y - r) / span));
  }
}

bool LTVideoProgressSlider::beginTracking(Point point) {
  if (!isEnabled()) return false;
  isSliding_ = true;
  follow(point);
  return true;
}

bool LTVideoProgressSlider::continueTracking(Point point) {
  if (!isEnabled()) return false;
  isSliding_ = true;
  follow(point);
  return true;
}

void LTVideoProgressSlider::endTracking(Point point) {
  // Cleared before the last follow, so a value changed listener already reads isSliding as false.
  isSliding_ = false;
  if (isEnabled()) follow(point);
}

void LTVideoProgressSlider::cancelTracking() {
  isSliding_ = false;
  // A cancel brings no point, so the last one followed stands in for it.
  if (isEnabled()) follow(lastTouch_);
}
