#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"
#include "records/YQBabyModel.h"

// Another user's homepage: the public profile (under "userInfo"), the header's counters, the
// signed-in user's relation to that user and that user's children.
class YQUserHomePageModel : public records::RecordOf<YQUserHomePageModel> {
 public:
  records::Text user_id;
  records::Text user_name;
  records::Text is_columnist;  // "1" marks a columnist
  records::Text avatar;
  records::Text province;
  records::Text city;
  records::Text signature;
  records::Text contentCount;
  records::Text frientCount;
  records::Text followCount;    // shown as the number of fans
  records::Text friend_status;  // "1" or "3": the signed-in user follows this user
  records::RecordList<YQBabyModel> babies;

  static const records::RecordType& declaration();
};
