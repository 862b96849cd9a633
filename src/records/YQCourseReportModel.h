#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"

// The report of one course for the current child.
class YQCourseReportModel : public records::RecordOf<YQCourseReportModel> {
 public:
  records::Number score;  // a whole number
  records::Text audio_duration;
  records::Text video_duration;
  records::JsonList sentences;  // dictionaries, each with its "sentence"
  records::Number is_completed;

  static const records::RecordType& declaration();
};
