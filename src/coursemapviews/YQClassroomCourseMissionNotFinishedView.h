#pragma once

#include <string>

#include "coursemapviews/YQClassroomCourseMapMessageView.h"

// The current course waits for the enforced mission of the course before it.
class YQClassroomCourseMissionNotFinishedView : public YQClassroomCourseMapMessageView {
 public:
  YQClassroomCourseMissionNotFinishedView();
  std::string className() const override { return "YQClassroomCourseMissionNotFinishedView"; }
};
