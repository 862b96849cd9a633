/*
 * Wraps a date wheel in a view whose text field exists to bring the wheel up: show and hide just
 * give the field focus or take it away. The setters store a value and pass it to the wheel only if
 * it differs from the stored one. Done hides the wheel and reports its date to the delegate;
 * cancel only hides it.
 */
#include "account/YQDatePicker.h"

#include "foundation/YQTheme.h"
#include "platform/base/Dates.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Display.h"
#include "platform/ui/Toolbar.h"

namespace {
// Thirty days in seconds: 30 * 86400 = 2592000.
constexpr double kThirtyDays = 2592000;
}

YQDatePicker::YQDatePicker()
    : textField_(std::make_shared<platform::TextField>()),
      datePicker_(std::make_shared<platform::DatePicker>()) {
  // Read once, so the stored date and both limits are built on the same moment.
  const double now = platform::Dates::now();
  addSubview(textField_);
  toolbar_ = std::make_shared<platform::Toolbar>(
      platform::Rect{0, 0, platform::Display::main().size().width, platform::Toolbar::kHeight});
  // The items act on the picker only while it exists.
  auto cancel = platform::BarButtonItem::withSystemItem(
      platform::BarButtonSystemItem::Cancel,
      [this](platform::BarButtonItem& item) { cancle(item); });
  auto space =
      platform::BarButtonItem::withSystemItem(platform::BarButtonSystemItem::FlexibleSpace);
  auto doneItem = platform::BarButtonItem::withSystemItem(
      platform::BarButtonSystemItem::Done, [this](platform::BarButtonItem& item) { done(item); });
  cancel->setTintColor(yq_themeColor());
  doneItem->setTintColor(yq_themeColor());
  toolbar_->setItems({cancel, space, doneItem}, true);
  datePicker_->setBackgroundColor(platform::Color::white());
  // The wheel and its toolbar take the keyboard's place while the field edits.
  textField_->setInputView(datePicker_);
  textField_->setInputAccessoryView(toolbar_);
  // The wheel starts from the moment it was made; the stored values wait for the setters.
  datePicker_->setMinimumDate(now);
  date_ = now;
  minimumDate_ = now - kThirtyDays;
  maximumDate_ = now + kThirtyDays;
}

YQDatePicker::~YQDatePicker() { hide(); }

// The comparison is with the last value set, not with the wheel's position. Set 100, turn the
// wheel to 200, and setting 100 again changes nothing.
void YQDatePicker::setDate(double date) {
  if (date == date_) return;
  date_ = date;
  datePicker_->setDate(date);
}

void YQDatePicker::setMinimumDate(double date) {
  if (date == minimumDate_) return;
  minimumDate_ = date;
  datePicker_->setMinimumDate(date);
}

void YQDatePicker::setMaximumDate(double date) {
  if (date == maximumDate_) return;
  maximumDate_ = date;
  datePicker_->setMaximumDate(date);
}

void YQDatePicker::setDatePickerMode(platform::DatePickerMode mode) {
  mode_ = mode;
  datePicker_->setMode(mode);
}

void YQDatePicker::show() { textField_->becomeFirstResponder(); }

void YQDatePicker::hide() { textField_->resignFirstResponder(); }

void YQDatePicker::cancle(platform::BarButtonItem&) { hide(); }

// Reports where the wheel stands now and leaves date_ as it was, so date() still gives the last
// value set. The delegate is held weakly; if it is gone, the choice is dropped.
void YQDatePicker::done(platform::BarButtonItem&) {
  hide();
  if (auto delegate = delegate_.lock()) delegate->datePicker(*this, datePicker_->date());
}
