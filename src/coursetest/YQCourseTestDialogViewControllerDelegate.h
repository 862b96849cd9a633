#pragma once

#include <cstdint>

class YQCourseTestDialogViewController;

// What the dialog read-aloud practice tells the runner: the item it now asks for (from 0), and,
// once, its score (0 to 100).
class YQCourseTestDialogViewControllerDelegate {
 public:
  virtual ~YQCourseTestDialogViewControllerDelegate() = default;
  virtual void dialogViewController(YQCourseTestDialogViewController& controller,
                                    std::int64_t index) = 0;
  virtual void dialogViewControllerDidEndTest(YQCourseTestDialogViewController& controller,
                                              std::int64_t score) = 0;
};
