#pragma once

#include "coursemapviews/YQClassroomCourseMapConfig.h"

// The course map's default theme: the green map with yellow course tiles.
class YQClassroomCourseMapConfigDefault : public YQClassroomCourseMapConfig {
 public:
  YQClassroomCourseMapConfigDefault();
};
