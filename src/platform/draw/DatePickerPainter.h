#pragma once

#include <cairo.h>

#include "platform/ui/DatePicker.h"

namespace platform {

// A date picker as the phone shows it in Chinese: a wheel per part of the date (年, 月, 日; or
// the day, the hour and the minute; or hours and minutes), the picked value on the middle row
// between two hairlines, its neighbours above and below turning away on the wheel, fainter
// where they fall outside the picker's minimum or maximum.
class DatePickerPainter {
 public:
  static void paint(cairo_t* cr, const DatePicker& picker);
};

}  // namespace platform
