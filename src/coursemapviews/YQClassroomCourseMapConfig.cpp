/*
 * Picks the theme object for a map type; types other than 0 get one whose values are all unset, so
 * readers must expect empty optionals.
 */
#include "coursemapviews/YQClassroomCourseMapConfig.h"

#include "coursemapviews/YQClassroomCourseMapConfigDefault.h"

std::shared_ptr<YQClassroomCourseMapConfig> YQClassroomCourseMapConfig::configWithMapType(
    long type) {
  if (type == 0) return std::make_shared<YQClassroomCourseMapConfigDefault>();
  return std::make_shared<YQClassroomCourseMapConfig>();
}
