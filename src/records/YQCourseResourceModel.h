#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"

// An audio or video resource of a section or a book. Two resources are the same resource
// when both have the same `resource_id`.
class YQCourseResourceModel : public records::RecordOf<YQCourseResourceModel> {
 public:
  records::Text resource_id;
  records::Text resource_name;
  records::Number is_visible;
  records::Text resource_type;  // "2" video, "3" audio
  records::Text resource_cover;
  records::Text audio_url;
  records::Text audio_lyric;
  records::Text duration;
  records::JsonObject video_play_url;  // addresses under "f0", "f10", "f20", "f30"

  static const records::RecordType& declaration();
};
