#include "platform/draw/DatePickerPainter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Dates.h"
#include "platform/draw/CairoShapes.h"
#include "platform/draw/TextPainter.h"
#include "platform/ui/TextMetrics.h"

namespace platform {

namespace {

constexpr double kRowHeight = 36;
constexpr double kFontSize = 21;
// Rows further from the middle than this many are round the back of the wheel.
constexpr int kRowsEachSide = 3;
const Color kWheelHairline = Color::rgb(200, 199, 204);

// What a row of the wheels shows: the date's parts, with the calendar's wrap-arounds.
struct Parts {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0;
};

Parts partsOf(double date) {
  Parts parts;
  const int read = std::sscanf(Dates::format(date, "yyyy M d H m").c_str(), "%d %d %d %d %d",
                               &parts.year, &parts.month, &parts.day, &parts.hour, &parts.minute);
  // A date the calendar cannot write shows as the first of 1970 rather than as half of one.
  return read == 5 ? parts : Parts{};
}

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[(month - 1 + 12) % 12];
}

int wrapped(int value, int first, int count) {
  return first + ((value - first) % count + count) % count;
}

std::optional<double> dateOf(const Parts& parts) {
  char text[64];  // room for five numbers of any size
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", parts.year, parts.month, parts.day,
                parts.hour, parts.minute);
  return Dates::parse(text, "yyyy-MM-dd HH:mm");
}

// The day `days` whole days after (or before) `parts`' day, through months and years.
Parts shiftedByDays(Parts parts, int days) {
  for (; days > 0; --days) {
    if (++parts.day <= daysInMonth(parts.year, parts.month)) continue;
    parts.day = 1;
    if (++parts.month > 12) {
      parts.month = 1;
      ++parts.year;
    }
  }
  for (; days < 0; ++days) {
    if (--parts.day >= 1) continue;
    if (--parts.month < 1) {
      parts.month = 12;
      --parts.year;
    }
    parts.day = daysInMonth(parts.year, parts.month);
  }
  return parts;
}

// A row of a wheel: the date it stands for and its text.
struct Row {
  Parts parts;
  std::string text;
};

Row yearRow(const Parts& picked, int step) {
  Parts row = picked;
  row.year += step;
  row.day = std::min(row.day, daysInMonth(row.year, row.month));
  return {row, std::to_string(row.year) + "年"};
}

Row monthRow(const Parts& picked, int step) {
  Parts row = picked;
  row.month = wrapped(picked.month + step, 1, 12);
  row.day = std::min(row.day, daysInMonth(row.year, row.month));
  return {row, std::to_string(row.month) + "月"};
}

Row dayRow(const Parts& picked, int step) {
  Parts row = picked;
  row.day = wrapped(picked.day + step, 1, daysInMonth(picked.year, picked.month));
  return {row, std::to_string(row.day) + "日"};
}

Row monthDayRow(const Parts& picked, int step) {
  // Whole days from the picked one: the wheel runs on through the months.
  const Parts row = shiftedByDays(picked, step);
  return {row, std::to_string(row.month) + "月" + std::to_string(row.day) + "日"};
}

Row hourRow(const Parts& picked, int step) {
  Parts row = picked;
  row.hour = wrapped(picked.hour + step, 0, 24);
  return {row, std::to_string(row.hour)};
}

Row minuteRow(const Parts& picked, int step) {
  Parts row = picked;
  row.minute = wrapped(picked.minute + step, 0, 60);
  char text[4];
  std::snprintf(text, sizeof text, "%02d", row.minute);
  return {row, text};
}

Row hoursRow(const Parts& picked, int step) {
  return {picked, std::to_string(wrapped(picked.hour + step, 0, 24)) + " 小时"};
}

Row minutesRow(const Parts& picked, int step) {
  return {picked, std::to_string(wrapped(picked.minute + step, 0, 60)) + " 分钟"};
}

// One wheel: its share of the width, whether its rows are dates (a count-down's durations are
// not), and its row `step` rows from the picked one.
struct Wheel {
  double weight;
  bool dated;
  Row (*row)(const Parts& picked, int step);
};

std::vector<Wheel> wheelsOf(DatePickerMode mode) {
  switch (mode) {
    case DatePickerMode::Date:
      return {{1.2, true, yearRow}, {1, true, monthRow}, {1, true, dayRow}};
    case DatePickerMode::Time:
      return {{1, true, hourRow}, {1, true, minuteRow}};
    case DatePickerMode::DateAndTime:
      return {{2, true, monthDayRow}, {1, true, hourRow}, {1, true, minuteRow}};
    case DatePickerMode::CountDownTimer:
      return {{1, false, hoursRow}, {1, false, minutesRow}};
  }
  return {};
}

bool outOfRange(const DatePicker& picker, const std::optional<double>& date) {
  if (!date) return false;
  return (picker.minimumDate() && *date < *picker.minimumDate()) ||
         (picker.maximumDate() && *date > *picker.maximumDate());
}

}  // namespace

void DatePickerPainter::paint(cairo_t* cr, const DatePicker& picker) {
  const Size size = picker.bounds().size;
  const double middle = size.height / 2;
  // The wheel's radius: the rows on screen cover a little less than its front half.
  const double radius = std::max(size.height / 2, kRowHeight);
  const double stepAngle = kRowHeight / radius;
  const Parts picked = partsOf(picker.date());
  const auto wheels = wheelsOf(picker.mode());
  const bool bounded = picker.minimumDate() || picker.maximumDate();
  double weights = 0;
  for (const auto& wheel : wheels) weights += wheel.weight;

  for (double y : {middle - kRowHeight / 2, middle + kRowHeight / 2}) {
    cairo_rectangle(cr, 0, y - 0.25, size.width, 0.5);
    CairoShapes::setColor(cr, kWheelHairline);
    cairo_fill(cr);
  }
  double left = 0;
  for (const auto& wheel : wheels) {
    const double width = size.width * wheel.weight / weights;
    for (int step = -kRowsEachSide; step <= kRowsEachSide; ++step) {
      const double angle = step * stepAngle;
      if (std::abs(angle) >= M_PI / 2) continue;
      const Row row = wheel.row(picked, step);
      const std::string& text = row.text;
      // Rows turning away are nearer each other and smaller, as on a wheel seen from the front.
      const double scale = std::cos(angle);
      const Font font = Font::system(kFontSize * scale);
      const double centreY = middle + radius * std::sin(angle);
      const double textWidth = TextMetrics::width(text, font);
      const double top = centreY - TextMetrics::lineHeight(font) / 2;
      double alpha = step == 0 ? 1 : 0.45 * scale;
      // A row's date is read (through the calendar) only where a bound may leave it out.
      if (bounded && wheel.dated && outOfRange(picker, dateOf(row.parts))) alpha *= 0.4;
      TextPainter::drawLine(cr, text, {left + (width - textWidth) / 2, top}, font,
                            Color::black().withAlpha(alpha));
    }
    left += width;
  }
}

}  // namespace platform
