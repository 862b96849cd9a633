#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"

// A reader's content related to a picture book, as the book's article lists give it. Two
// records are the same content when their `content_id` and `content_type` are equal.
class YQArticleOfBookModel : public records::RecordOf<YQArticleOfBookModel> {
 public:
  records::Text content_id;
  records::Text content_type;
  records::Text user_id;
  records::Text user_name;
  records::Text title;
  records::Text summary;
  records::Text cover_middle;
  records::Text cover_thumb;
  records::Text put_time;
  records::Number praise;
  records::Number click;
  records::Number is_visible;  // 0: only readers who bought the book may open it

  static const records::RecordType& declaration();
};
