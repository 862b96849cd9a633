#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"

// One picture of a select-of-images question.
class YQCourseTestSelectOfImagesOptionModel
    : public records::RecordOf<YQCourseTestSelectOfImagesOptionModel> {
 public:
  records::Text image_url;
  records::Text sentence;  // the caption
  records::Text audio_url;
  records::Flag is_right = false;

  static const records::RecordType& declaration();
};
