#pragma once

#include <cstdint>
#include <memory>

#include "platform/ui/View.h"

// The runner's progress bar: a rounded grey track with a theme-coloured fill of
// value / maxValue of its width.
class YQCourseTestProgressView : public platform::View {
 public:
  YQCourseTestProgressView();

  std::int64_t maxValue() const { return maxValue_; }
  std::int64_t value() const { return value_; }
  // Negative values are ignored.
  void setMaxValue(std::int64_t maxValue);
  void setValue(std::int64_t value);
  // Redraws the fill; with a maximum of 0 it stays as it is.
  void updateProgress();
  const std::shared_ptr<platform::View>& progressLayer() const { return progressLayer_; }

  void layoutSubviews() override;

 private:
  std::int64_t maxValue_ = 1;
  std::int64_t value_ = 0;
  std::shared_ptr<platform::View> progressLayer_;
};
