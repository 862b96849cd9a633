#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"

// One section of a course, with its video addresses by definition from
// "mvs_video_info"."video_play_url".
class YQCourseSectionModel : public records::RecordOf<YQCourseSectionModel> {
 public:
  records::Text section_id;
  records::Text section_name;
  records::Text resource_id;
  records::Text vid;
  records::Text cover;
  records::Text video_play_url_f0;
  records::Text video_play_url_f10;
  records::Text video_play_url_f20;
  records::Text video_play_url_f30;
  records::Number is_video;
  records::Number is_audio;
  records::Number is_practice;
  records::Number is_completed;
  records::Number is_visible;       // 0 when not open to the user in full
  records::JsonList resource_sort;  // "audio", "video" and "practice" in order

  static const records::RecordType& declaration();
};
