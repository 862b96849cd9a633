#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"

// A channel, or a book list when `is_booksheet` is "1".
class YQChannelModel : public records::RecordOf<YQChannelModel> {
 public:
  records::Text channel_id;
  records::Text channel_name;
  records::Text is_default;
  records::Text icon_img;
  records::Text is_booksheet;
  records::Text cover_img;

  static const records::RecordType& declaration();
};
