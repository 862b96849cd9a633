#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"
#include "records/YQContentModel.h"

// A content with its body, related book and share data; also the record the compose screen
// fills and publishes. Here `isbn_id` takes the text form of its value.
class YQContentDetailModel : public records::RecordOf<YQContentDetailModel, YQContentModel> {
 public:
  records::Text content;
  records::Text goods_id;
  records::Text goods_name;
  records::Text goods_thumb;
  records::Text goods_brief;
  records::Text bookUrl;
  records::Text share_url;
  records::Text share_img;
  records::JsonList praised_user;

  static const records::RecordType& declaration();
};
