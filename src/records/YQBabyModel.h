#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"

// One child of the user. Two children are the same child when both have the same `baby_id`
// and `name`.
class YQBabyModel : public records::RecordOf<YQBabyModel> {
 public:
  records::Text baby_id;
  records::Text user_id;
  records::Text name;
  records::Text age;
  records::Day birthday;
  records::Text sex;  // "1" boy, "2" girl
  records::Text avatar;
  records::Text avatar_thumb;
  records::Text stage;
  records::Text readCount;
  records::Text readRank;
  records::Text days;
  records::Text is_selected;  // "1" marks the current child

  // Whole calendar months from the birthday to now; 0 without a birthday.
  int monthForBirthday() const;

  static const records::RecordType& declaration();
};
