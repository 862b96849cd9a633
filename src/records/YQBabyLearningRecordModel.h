#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"

// One entry of a child's learning records: a published content of the user bound to the child.
class YQBabyLearningRecordModel : public records::RecordOf<YQBabyLearningRecordModel> {
 public:
  records::Text content_id;
  records::Text content_type;
  records::Text title;
  records::Text summary;
  records::Text pub_time;
  records::Text cover_middle;
  records::Text cover_thumb;
  records::Text is_open;
  records::Text encode_status;
  records::Text check_status;  // "-1" rejected, "0" waiting for review, else passed
  records::Text praise;
  records::Text click;
  records::Text month;
  records::Text day;

  static const records::RecordType& declaration();
};
