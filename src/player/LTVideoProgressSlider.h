#pragma once

#include "platform/ui/Color.h"
#include "platform/ui/Control.h"

// The drawn progress slider of the network video overlay: a thin line with the buffered part,
// the played part and a round thumb, dragged by the finger. Direction 0 runs left to right;
// any other direction runs bottom to top.
class LTVideoProgressSlider : public platform::Control {
 public:
  LTVideoProgressSlider(const platform::Rect& frame, long direction);
  static std::shared_ptr<LTVideoProgressSlider> initWithFrame(const platform::Rect& frame,
                                                              long direction);

  double minValue() const { return minValue_; }
  // Ignored when equal to the current one or not below maxValue.
  void setMinValue(double value);
  double maxValue() const { return maxValue_; }
  // Ignored when equal to the current one or not above minValue.
  void setMaxValue(double value);
  double value() const { return value_; }
  // Clamped to [minValue, maxValue]; a change moves the played part and sends value changed.
  void setValue(double value);
  double slidePercent() const { return slidePercent_; }
  // Ignored outside [0, 1]; a change moves the value and sends value changed.
  void setSlidePercent(double percent);
  double progressPercent() const { return progressPercent_; }
  // The buffered fraction; ignored outside [0, 1].
  void setProgressPercent(double percent);

  const platform::Color& lineColor() const { return lineColor_; }
  void setLineColor(const platform::Color& color) { lineColor_ = color, setNeedsDisplay(); }
  const platform::Color& slidedLineColor() const { return slidedLineColor_; }
  void setSlidedLineColor(const platform::Color& color) {
    slidedLineColor_ = color, setNeedsDisplay();
  }
  const platform::Color& progressLineColor() const { return progressLineColor_; }
  void setProgressLineColor(const platform::Color& color) {
    progressLineColor_ = color, setNeedsDisplay();
  }
  const platform::Color& thumbTintColor() const { return thumbTintColor_; }
  void setThumbTintColor(const platform::Color& color) {
    thumbTintColor_ = color, setNeedsDisplay();
  }
  long direction() const { return direction_; }
  bool isSliding() const { return isSliding_; }
  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double width) { lineWidth_ = width, setNeedsDisplay(); }
  double thumbRadius() const { return thumbRadius_; }
  void setThumbRadius(double radius) { thumbRadius_ = radius, setNeedsDisplay(); }

  void draw(platform::GraphicsContext& context, const platform::Rect& rect) override;
  void layoutSubviews() override;
  bool beginTracking(platform::Point point) override;
  bool continueTracking(platform::Point point) override;
  void endTracking(platform::Point point) override;
  void cancelTracking() override;

 private:
  bool horizontal() const { return direction_ == 0; }
  void follow(platform::Point point);

  double minValue_ = 0;
  double maxValue_ = 1;
  double value_ = 0;
  double slidePercent_ = 0;
  double progressPercent_ = 0;
  platform::Color lineColor_ = platform::Color::rgba(0, 1, 0, 1);
  platform::Color slidedLineColor_ = platform::Color::rgba(1, 0, 0, 1);
  platform::Color progressLineColor_ = platform::Color::gray();
  platform::Color thumbTintColor_ = platform::Color::rgba(0, 0, 1, 1);
  long direction_ = 0;
  bool isSliding_ = false;
  double lineWidth_ = 2;
  double thumbRadius_ = 8;
  platform::Size drawnSize_;
  platform::Point lastTouch_;
};
