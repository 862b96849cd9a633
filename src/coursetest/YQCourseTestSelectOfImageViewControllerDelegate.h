#pragma once

#include <cstdint>

class YQCourseTestSelectOfImageViewController;

// What the select-in-image practice tells the runner: the item it now asks for (from 0), and, once,
// its score (0 to 100).
class YQCourseTestSelectOfImageViewControllerDelegate {
 public:
  virtual ~YQCourseTestSelectOfImageViewControllerDelegate() = default;
  virtual void selectOfImageViewController(YQCourseTestSelectOfImageViewController& controller,
                                           std::int64_t index) = 0;
  virtual void selectOfImageViewControllerDidEndTest(
      YQCourseTestSelectOfImageViewController& controller, std::int64_t score) = 0;
};
