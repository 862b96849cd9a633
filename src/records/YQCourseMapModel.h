#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"
#include "records/YQCourseMapCourseModel.h"

namespace platform {
class Image;
}

// The course map of a child's channel: its theory node and its course nodes.
class YQCourseMapModel : public records::RecordOf<YQCourseMapModel> {
 public:
  records::Text channel_id;
  records::Text channel_name;
  records::Text channel_icon;    // an address with scheme and host, or none
  records::Text background_img;  // its query carries the pixel size "w" and "h"
  // Pictures of the demonstration map, set in code instead of the addresses (never mapped).
  std::shared_ptr<const platform::Image> background_image;
  records::Text channel_theory_name;
  records::Text channel_theory_icon;
  std::shared_ptr<const platform::Image> channel_theory_icon_image;
  records::PointValue icon_coordinate;  // the theory node's place on `background_img`
  records::Text current_course_id;
  records::Text current_course_stage;
  records::Text next_course_id;
  records::RecordList<YQCourseMapCourseModel> courses;  // in the service's order

  static const records::RecordType& declaration();
};
