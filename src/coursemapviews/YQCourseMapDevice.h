#pragma once

// The two device tests of the course map's node: a system before 9.0 (decided once per
// process) and the 320 × 568 screen (asked each time).
class YQCourseMapDevice {
 public:
  YQCourseMapDevice() = delete;

  static bool isBeforeIOS9();
  static bool isIphone5s();
  // Tests: the next isBeforeIOS9() reads the system version again.
  static void resetForTesting();
};
