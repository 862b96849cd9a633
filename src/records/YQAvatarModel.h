#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"

// The answer of an avatar upload.
class YQAvatarModel : public records::RecordOf<YQAvatarModel> {
 public:
  records::Text url;
  records::Text thumbUrl;

  static const records::RecordType& declaration();
};
