#include "account/YQDatePicker.h"

#include "foundation/YQTheme.h"
#include "platform/base/Dates.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Display.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"

namespace {
constexpr double kThirtyDays = 2592000;
}

YQDatePicker::YQDatePicker()
    : textField_(std::make_shared<platform::TextField>()),
      datePicker_(std::make_shared<platform::DatePicker>()) {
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
  textField_->setInputAccessoryView(toolbar_);
  // The wheel starts from the moment it was made; the stored values wait for the setters.
  datePicker_->setMinimumDate(now);
  date_ = now;
  minimumDate_ = now - kThirtyDays;
  maximumDate_ = now + kThirtyDays;
}

YQDatePicker::~YQDatePicker() { removeInputViews(); }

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

void YQDatePicker::show() {
  textField_->setDelegate(std::static_pointer_cast<YQDatePicker>(shared_from_this()));
  textField_->becomeFirstResponder();
}

void YQDatePicker::hide() { textField_->resignFirstResponder(); }

void YQDatePicker::cancle(platform::BarButtonItem&) { hide(); }

void YQDatePicker::done(platform::BarButtonItem&) {
  hide();
  if (auto delegate = delegate_.lock()) delegate->datePicker(*this, datePicker_->date());
}

void YQDatePicker::textFieldDidBeginEditing(platform::TextField&) { placeInputViews(); }
void YQDatePicker::textFieldDidEndEditing(platform::TextField&) { removeInputViews(); }

void YQDatePicker::placeInputViews() {
  auto window = platform::Application::shared().keyWindow();
  if (!window) return;
  const auto bounds = window->bounds();
  const auto wheel = datePicker_->intrinsicContentSize();
  datePicker_->setFrame({0, bounds.height() - wheel.height, bounds.width(), wheel.height});
  toolbar_->setFrame({0, bounds.height() - wheel.height - platform::Toolbar::kHeight,
                      bounds.width(), platform::Toolbar::kHeight});
  datePicker_->setBackgroundColor(platform::Color::white());
  window->addSubview(datePicker_);
  window->addSubview(toolbar_);
}

void YQDatePicker::removeInputViews() {
  datePicker_->removeFromSuperview();
  toolbar_->removeFromSuperview();
}
