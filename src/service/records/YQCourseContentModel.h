#pragma once

#include "service/records/RecordOf.h"
#include "service/records/RecordValues.h"

// One content of an offered course (audio, video or article), as the course's contents list
// gives it.
class YQCourseContentModel : public records::RecordOf<YQCourseContentModel> {
 public:
  records::Text content_id;
  records::Text content_type;  // "2" video, "3" audio, "4" article
  records::Text title;
  records::Text cover;
  records::Text cover_middle;
  records::Text user_id;
  records::Text user_name;
  records::Text is_mvs;
  records::Text vid;
  records::Text resource_path;
  records::Text radio_url;  // the audio address

  static const records::RecordType& declaration();
};
