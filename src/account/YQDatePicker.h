#pragma once

#include <memory>

#include "platform/ui/DatePicker.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

class YQDatePicker;
namespace platform {
class BarButtonItem;
class Toolbar;
}  // namespace platform

// Receives the date chosen with "完成".
class YQDatePickerDelegate {
 public:
  virtual ~YQDatePickerDelegate() = default;
  virtual void datePicker(YQDatePicker& picker, double date) = 0;
};

// A date wheel with a cancel-and-done toolbar that slides up in place of the keyboard, through
// a field of its own. The view has no size; it must sit in a visible view tree. Setting a
// date equal to the stored one leaves the wheel where the user last turned it.
class YQDatePicker : public platform::View {
 public:
  YQDatePicker();
  ~YQDatePicker() override;

  double date() const { return date_; }
  void setDate(double date);
  double minimumDate() const { return minimumDate_; }
  void setMinimumDate(double date);
  double maximumDate() const { return maximumDate_; }
  void setMaximumDate(double date);
  platform::DatePickerMode datePickerMode() const { return mode_; }
  void setDatePickerMode(platform::DatePickerMode mode);
  void setDelegate(const std::shared_ptr<YQDatePickerDelegate>& delegate) { delegate_ = delegate; }

  void show();
  void hide();
  void cancle(platform::BarButtonItem& sender);
  void done(platform::BarButtonItem& sender);

  const std::shared_ptr<platform::TextField>& textField() const { return textField_; }
  const std::shared_ptr<platform::DatePicker>& datePicker() const { return datePicker_; }
  const std::shared_ptr<platform::Toolbar>& toolbar() const { return toolbar_; }

 private:
  double date_;
  double minimumDate_;
  double maximumDate_;
  platform::DatePickerMode mode_ = platform::DatePickerMode::Date;
  std::weak_ptr<YQDatePickerDelegate> delegate_;
  std::shared_ptr<platform::TextField> textField_;
  std::shared_ptr<platform::DatePicker> datePicker_;
  std::shared_ptr<platform::Toolbar> toolbar_;
};
