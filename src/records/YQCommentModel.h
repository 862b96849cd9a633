#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"

// One comment on a content, with its reply target. The child's age comes from "babyAge"
// (a content's from "age").
class YQCommentModel : public records::RecordOf<YQCommentModel> {
 public:
  records::Text comment_id;
  records::Text content_id;
  records::Text content;
  records::Text user_id;
  records::Text user_name;
  records::Text user_avatar;
  records::Text to_user_id;
  records::Text to_comment_id;
  records::Text created_at;
  records::Text to_user_name;
  records::Text babyAge;
  records::Text store_id;
  records::Text store_name;
  records::Text store_domain;
  records::Text store_logo;

  static const records::RecordType& declaration();
};
