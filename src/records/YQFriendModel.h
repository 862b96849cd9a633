#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"

// One follow relation of the follows or fans list. Two entries are the same when `user_id`,
// `user_name` and `following_id` are present on both and equal.
class YQFriendModel : public records::RecordOf<YQFriendModel> {
 public:
  records::Text user_id;
  records::Text following_id;  // the followed user
  records::Text follower_id;   // the follower
  records::Text user_name;
  records::Text avatar;
  records::Text avatar_thumb;
  records::Text province;
  records::Text city;
  records::Text signature;
  records::Text age;
  records::Text friend_status;  // "0" none, "1" followed, "2" follows the user, "3" both
  records::Day create_at;       // sent as seconds since 1970
  records::Text is_columnist;
  records::Text store_id;
  records::Text store_name;
  records::Text store_domain;
  records::Text store_logo;

  static const records::RecordType& declaration();
};
