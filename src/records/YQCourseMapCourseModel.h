#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"
#include "records/YQCourseAttachmentModel.h"
#include "records/YQCourseMissionModel.h"

namespace platform {
class Image;
}

// One course node of a course map. Two nodes are the same course when both have the same
// `course_id` and `course_name`.
class YQCourseMapCourseModel : public records::RecordOf<YQCourseMapCourseModel> {
 public:
  records::Text course_number;
  records::Text course_id;
  records::Text course_name;
  records::Text course_icon;  // an address with scheme and host, or none
  // Pictures of the demonstration map, set in code instead of the addresses (never mapped).
  std::shared_ptr<const platform::Image> course_icon_image;
  records::PointValue icon_coordinate;  // on `background_img`, in its pixels
  records::Text background_img;         // its query carries the pixel size "w" and "h"
  std::shared_ptr<const platform::Image> background_image;
  records::Number section_count;  // 0 while the course is not made yet
  records::Number completed_section_count;
  records::Text is_open;  // "1": open to the child
  records::RecordList<YQCourseMissionModel> missions;
  records::RecordList<YQCourseAttachmentModel> attachments;

  static const records::RecordType& declaration();
};
