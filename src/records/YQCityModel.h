#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"

// A city of a province, for the profile's place picker.
class YQCityModel : public records::RecordOf<YQCityModel> {
 public:
  records::Text city_id;  // a numeric id arrives as its decimal text
  records::Text city_name;

  static const records::RecordType& declaration();
};
