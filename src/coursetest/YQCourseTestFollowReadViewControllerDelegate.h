#pragma once

#include <cstdint>

class YQCourseTestFollowReadViewController;

// What the follow-read practice tells the runner: the item it now asks for (from 0), and, once,
// its score (0 to 100).
class YQCourseTestFollowReadViewControllerDelegate {
 public:
  virtual ~YQCourseTestFollowReadViewControllerDelegate() = default;
  virtual void followReadView(YQCourseTestFollowReadViewController& controller,
                              std::int64_t index) = 0;
  virtual void followReadViewDidEndTest(YQCourseTestFollowReadViewController& controller,
                                        std::int64_t score) = 0;
};
