/*
 * Declares the record of a book comment, whose members are empty until a value is set.
 */
#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"

// One comment on a book.
class YQBookCommentModel : public records::RecordOf<YQBookCommentModel> {
 public:
  records::Number rank;
  records::Text content;
  records::Text userName;
  records::Text addTime;

  static const records::RecordType& declaration();
};
