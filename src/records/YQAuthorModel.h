#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"

// A columnist of the columnist list.
class YQAuthorModel : public records::RecordOf<YQAuthorModel> {
 public:
  records::Text user_id;
  records::Text user_name;
  records::Text avatar;
  records::Text signature;
  records::Number follow_count;   // the columnist's fans
  records::Number friend_status;  // 1 or 3: the signed-in user follows the columnist

  static const records::RecordType& declaration();
};
