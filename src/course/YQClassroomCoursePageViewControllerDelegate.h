#pragma once

class YQClassroomCoursePageViewController;

// Told by the course page after a section or a mission was completed.
class YQClassroomCoursePageViewControllerDelegate {
 public:
  virtual ~YQClassroomCoursePageViewControllerDelegate() = default;
  virtual void coursePageViewControllerDidCourseUpdate(YQClassroomCoursePageViewController&) {}
};
