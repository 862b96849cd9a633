#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"

// A province of the profile's place picker.
class YQProvinceModel : public records::RecordOf<YQProvinceModel> {
 public:
  records::Text province_id;  // a numeric id arrives as its decimal text
  records::Text province_name;

  static const records::RecordType& declaration();
};
