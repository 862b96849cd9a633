#pragma once

#include <memory>

class YQClassroomCourseViewController;
class YQCourseSectionModel;

// What a section page tells the course page that owns it.
class YQClassroomCourseViewControllerDelegate {
 public:
  virtual ~YQClassroomCourseViewControllerDelegate() = default;
  virtual void couresViewControllerDidStartPlay(YQClassroomCourseViewController&) {}
  // `duration`: the position in whole seconds, truncated toward zero.
  virtual void couresViewControllerDidEndPlay(YQClassroomCourseViewController&, long duration) {
    (void)duration;
  }
  virtual void courseViewControllerFullScreenChange(YQClassroomCourseViewController&, bool) {}
  // A section that must be bought reached its first minute.
  virtual void courseViewControllerTriggerInvisibleEvent(
      YQClassroomCourseViewController&, const std::shared_ptr<YQCourseSectionModel>&) {}
  virtual void courseViewControllerDidPlayToEnd(YQClassroomCourseViewController&) {}
};
