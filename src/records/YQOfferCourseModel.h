#pragma once

#include <nlohmann/json.hpp>
#include <optional>

#include "records/RecordOf.h"
#include "records/RecordValues.h"
#include "records/YQCourseAttachmentModel.h"
#include "records/YQCourseMissionModel.h"

// A course offered to a child, with its progress counts, missions and attachments. Two
// courses are the same course when both have the same `course_id` and `course_name`.
class YQOfferCourseModel : public records::RecordOf<YQOfferCourseModel> {
 public:
  records::Text course_id;
  records::Text course_name;
  records::Text introduce;
  records::Text course_img_thumb;
  records::Text course_img_middle;
  records::Number content_count;
  records::Number completed_content_count;
  records::Number section_count;
  records::Number completed_section_count;
  records::Number is_next_channel;
  records::Text next_channel_id;
  records::Text next_course_time;
  records::Number next_course_interval;  // greater than 0 while the course is not open yet
  records::Text isbn_id;
  records::Text bookname;
  records::Text shop_url;
  records::Text share_url;
  records::RecordList<YQCourseMissionModel> missions;
  records::RecordList<YQCourseAttachmentModel> attachments;

  // The number-reading conversion applied to one value.
  static std::optional<double> numberFromValue(const nlohmann::json& value);

  static const records::RecordType& declaration();
};
