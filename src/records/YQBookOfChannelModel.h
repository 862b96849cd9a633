#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"

// One book of a classroom channel or of a goods item.
class YQBookOfChannelModel : public records::RecordOf<YQBookOfChannelModel> {
 public:
  records::Text channel_id;
  records::Text isbn_id;
  records::Number is_recommend;
  records::Text bookname;
  records::Text goods_img;  // the cover's address
  records::Number is_read;
  records::Number is_locked;  // read as a boolean

  static const records::RecordType& declaration();
};
