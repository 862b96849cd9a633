#include "course/YQClassroomCoursePageViewController.h"

YQClassroomCoursePageViewController::YQClassroomCoursePageViewController(std::string courseId,
                                                                         int form)
    : courseId_(std::move(courseId)), form_(form) {
  setTitle("课程");
}

void YQClassroomCoursePageViewController::viewDidLoad() {
  if (backgroundColor) view()->setBackgroundColor(backgroundColor);
}
