#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"

// A mission of a course: the record the family is to publish.
class YQCourseMissionModel : public records::RecordOf<YQCourseMissionModel> {
 public:
  records::Text mission_id;
  records::Text type;  // "1" audio, "2" video, "3" pictures with text, "-1" any
  records::Text name;
  records::Flag is_enforce = false;  // must be done before the child goes on
  records::Flag is_completed = false;

  static const records::RecordType& declaration();
};
