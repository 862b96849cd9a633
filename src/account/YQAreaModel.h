#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"

// One country or region of the phone area-code list.
class YQAreaModel : public records::RecordOf<YQAreaModel> {
 public:
  records::Text areaName;    // "val": the name shown
  records::Number areaCode;  // "code": the calling code, without "+"
  records::Text groupIndex;  // "index": the index letter the search matches

  static const records::RecordType& declaration();

  // The calling code as decimal text ("86"); empty without one.
  std::string areaCodeText() const;
};
