#pragma once

#include <cstdint>

class YQCourseTestSelectOfImagesViewController;

// What the select-of-images practice tells the runner: the item it now asks for (from 0), and,
// once, its score (0 to 100).
class YQCourseTestSelectOfImagesViewControllerDelegate {
 public:
  virtual ~YQCourseTestSelectOfImagesViewControllerDelegate() = default;
  virtual void selectOfImagesViewController(YQCourseTestSelectOfImagesViewController& controller,
                                            std::int64_t index) = 0;
  virtual void selectOfImagesViewControllerDidEndTest(
      YQCourseTestSelectOfImagesViewController& controller, std::int64_t score) = 0;
};
