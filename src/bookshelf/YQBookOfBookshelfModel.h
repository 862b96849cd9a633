#pragma once

#include "service/records/RecordOf.h"
#include "service/records/RecordValues.h"

// A book of the bookshelf, a scan result or a book detail.
class YQBookOfBookshelfModel : public records::RecordOf<YQBookOfBookshelfModel> {
 public:
  records::Text shelf_id;
  records::Text goods_id;
  records::Text isbn_id;
  records::Text is_added;  // "1": on the user's bookshelf
  records::Text is_read;
  records::Text goods_name;
  records::Text bookname;

  static const records::RecordType& declaration();
};
