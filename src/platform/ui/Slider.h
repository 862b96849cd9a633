#pragma once

#include <map>
#include <optional>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/Control.h"
#include "platform/ui/Image.h"

namespace platform {

// A value between a minimum and a maximum chosen by dragging the thumb.
class Slider : public Control {
 public:
  double value() const { return value_; }
  void setValue(double value, bool animated = false);
  double minimumValue() const { return minimum_; }
  void setMinimumValue(double minimum);
  double maximumValue() const { return maximum_; }
  void setMaximumValue(double maximum);
  bool isContinuous() const { return continuous_; }
  void setContinuous(bool continuous) {
    continuous_ = continuous;
    ScreenChanges::mark();
  }
  const std::optional<Color>& minimumTrackTintColor() const { return minimumTrack_; }
  void setMinimumTrackTintColor(std::optional<Color> color) {
    minimumTrack_ = color;
    ScreenChanges::mark();
  }
  const std::optional<Color>& maximumTrackTintColor() const { return maximumTrack_; }
  void setMaximumTrackTintColor(std::optional<Color> color) {
    maximumTrack_ = color;
    ScreenChanges::mark();
  }
  void setThumbImage(ImagePtr image, unsigned state = ControlStateNormal);
  ImagePtr thumbImage(unsigned state = ControlStateNormal) const;
  void setMinimumTrackImage(ImagePtr image) {
    minimumTrackImage_ = std::move(image);
    ScreenChanges::mark();
  }
  void setMaximumTrackImage(ImagePtr image) {
    maximumTrackImage_ = std::move(image);
    ScreenChanges::mark();
  }

  // The user drags the thumb to `value`: touch down, value-changed, touch up inside.
  void slide(double value);

  // Where a finger holds the thumb (the middle of the thumb at the current value).
  Point thumbCenter() const { return {thumbCenterX(), bounds().height() / 2}; }
  // A finger that lands on the thumb carries it along the track.
  bool beginTracking(Point point) override;
  bool continueTracking(Point point) override;
  void endTracking(Point point) override;

  Size intrinsicContentSize() const override { return {kNoIntrinsicMetric, 31}; }
  void describe(std::vector<std::string>& facts) const override;

 private:
  static constexpr double kDefaultThumbWidth = 31;
  double thumbWidth() const;
  double thumbCenterX() const;
  // Moves the thumb under the finger at `x`; true when the value changed.
  bool follow(double x);

  double value_ = 0;
  double valueAtTouchDown_ = 0;
  double minimum_ = 0;
  double maximum_ = 1;
  bool continuous_ = true;
  std::optional<Color> minimumTrack_;
  std::optional<Color> maximumTrack_;
  std::map<unsigned, ImagePtr> thumbs_;
  ImagePtr minimumTrackImage_;
  ImagePtr maximumTrackImage_;
};

}  // namespace platform
