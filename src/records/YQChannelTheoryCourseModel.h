#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"

// One course of a channel's theory page. Two entries are the same course when both have the
// same `course_id` and `course_name`.
class YQChannelTheoryCourseModel : public records::RecordOf<YQChannelTheoryCourseModel> {
 public:
  records::Text course_number;
  records::Text course_id;
  records::Text course_name;
  records::Text introduce;
  records::Text introduce_img;  // may carry the image size as "w" and "h"
  records::Text course_stage;   // the month stage, "0" to "11"

  static const records::RecordType& declaration();
};
