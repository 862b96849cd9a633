#pragma once

#include <string>

#include "coursemapviews/YQClassroomCourseMapMessageView.h"

// An open course that has no sections yet.
class YQClassroomCourseNotMadeView : public YQClassroomCourseMapMessageView {
 public:
  YQClassroomCourseNotMadeView();
  std::string className() const override { return "YQClassroomCourseNotMadeView"; }
};
