#include "course/YQClassroomCoursePageViewController.h"

YQClassroomCoursePageViewController::YQClassroomCoursePageViewController(std::string courseId,
                                                                         int form)
    : courseId_(std::move(courseId)), form_(form) {
  setTitle("课程");
}
