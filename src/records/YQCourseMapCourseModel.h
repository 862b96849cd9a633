#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"
#include "records/YQCourseAttachmentModel.h"
#include "records/YQCourseMissionModel.h"

// One course node of a course map. Two nodes are the same course when both have the same
// `course_id` and `course_name`.
class YQCourseMapCourseModel : public records::RecordOf<YQCourseMapCourseModel> {
 public:
  records::Text course_number;
  records::Text course_id;
  records::Text course_name;
  records::Text course_icon;            // an address with scheme and host, or none
  records::PointValue icon_coordinate;  // on `background_img`, in its pixels
  records::Text background_img;         // its query carries the pixel size "w" and "h"
  records::Number section_count;        // 0 while the course is not made yet
  records::Number completed_section_count;
  records::Text is_open;  // "1": open to the child
  records::RecordList<YQCourseMissionModel> missions;
  records::RecordList<YQCourseAttachmentModel> attachments;

  static const records::RecordType& declaration();
};
