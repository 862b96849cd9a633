#pragma once

#include <optional>
#include <string>

namespace platform {

// Calendar dates as seconds since 1970, formatted and parsed by pattern ("yyyy-MM-dd",
// "yy-MM-dd", "yyyyMM", …) through ICU in the device time zone. "Now" is the wall clock
// unless a test has set it.
class Dates {
 public:
  static double now();
  static void setNow(std::optional<double> secondsSince1970);
  // Device time zone by ID ("Asia/Shanghai"); empty restores the system's.
  static void setTimeZone(const std::string& zoneId);

  static std::string format(double secondsSince1970, const std::string& pattern);
  static std::optional<double> parse(const std::string& text, const std::string& pattern);
  static bool isToday(double secondsSince1970);
  static double addingYears(double secondsSince1970, int years);
  // Whole calendar months from `from` to `to` in the device time zone (negative when `to` is
  // earlier).
  static int wholeMonthsBetween(double from, double to);
};

}  // namespace platform
