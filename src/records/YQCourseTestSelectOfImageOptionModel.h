#pragma once

#include "records/PointList.h"
#include "records/RecordOf.h"
#include "records/RecordValues.h"

// One spot to find in the picture of a select-in-image practice. The practice keeps the
// bounds of the spot's polygon here while it tests a tap.
class YQCourseTestSelectOfImageOptionModel
    : public records::RecordOf<YQCourseTestSelectOfImageOptionModel> {
 public:
  records::Text question;
  records::Text question_audio_url;  // none: no speaker
  records::Text answer;              // empty: no answer bubble
  records::Text answer_audio_url;
  records::PointList coordinate_path;  // in the picture's own coordinates
  records::Number maxY;
  records::Number maxX;
  records::Number minX;
  records::Number minY;

  static const records::RecordType& declaration();
};
