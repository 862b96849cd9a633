/*
 * Keeps a date within optional bounds; each change of date or bound goes through setDate().
 */
#include "platform/ui/DatePicker.h"

#include <algorithm>

#include "platform/base/Dates.h"
#include "platform/base/ScreenChanges.h"

namespace platform {

DatePicker::DatePicker() : date_(Dates::now()) { setFrame({0, 0, 320, 216}); }

void DatePicker::setDate(double date, bool) {
  ScreenChanges::mark();
  if (minimum_) date = std::max(date, *minimum_);
  // The maximum is applied last, so it wins if the bounds cross: minimum 200 and maximum 100 give
  // 100.
  if (maximum_) date = std::min(date, *maximum_);
  date_ = date;
}

void DatePicker::setMinimumDate(std::optional<double> date) {
  ScreenChanges::mark();
  minimum_ = date;
  setDate(date_);
}

void DatePicker::setMaximumDate(std::optional<double> date) {
  ScreenChanges::mark();
  maximum_ = date;
  setDate(date_);
}

// Only this path sends value-changed; setDate() is silent, even when a new bound moves the date.
void DatePicker::pick(double date) {
  setDate(date);
  sendActions(ControlEventValueChanged);
}

void DatePicker::describe(std::vector<std::string>& facts) const {
  facts.push_back("date=" + Dates::format(date_, "yyyy-MM-dd HH:mm"));
  Control::describe(facts);
}

}  // namespace platform
