#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"

// One sentence of a follow-read practice, with the child's recording and its evaluation.
class YQCourseTestFollowReadOptionModel
    : public records::RecordOf<YQCourseTestFollowReadOptionModel> {
 public:
  records::Text image_url;
  records::Text sentence;
  records::Text sentence_url;  // the model reading
  records::Flag is_user_recording = false;
  records::Text user_recording_url;
  records::Number evaluate_level;

  static const records::RecordType& declaration();
};
