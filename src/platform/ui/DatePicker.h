#pragma once

#include <optional>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/Control.h"

namespace platform {

enum class DatePickerMode { Time, Date, DateAndTime, CountDownTimer };

// Picks a date (seconds since 1970) between an optional minimum and maximum.
class DatePicker : public Control {
 public:
  DatePicker();

  DatePickerMode mode() const { return mode_; }
  void setMode(DatePickerMode mode) {
    mode_ = mode;
    ScreenChanges::mark();
  }
  double date() const { return date_; }
  // Kept within the minimum and maximum.
  void setDate(double secondsSince1970, bool animated = false);
  const std::optional<double>& minimumDate() const { return minimum_; }
  void setMinimumDate(std::optional<double> date);
  const std::optional<double>& maximumDate() const { return maximum_; }
  void setMaximumDate(std::optional<double> date);

  // The user turns the wheels to `date`: the date (kept in range), then value-changed.
  void pick(double secondsSince1970);

  Size intrinsicContentSize() const override { return {320, 216}; }
  void describe(std::vector<std::string>& facts) const override;

 private:
  DatePickerMode mode_ = DatePickerMode::DateAndTime;
  double date_;
  std::optional<double> minimum_;
  std::optional<double> maximum_;
};

}  // namespace platform
