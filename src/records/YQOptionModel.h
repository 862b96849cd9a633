#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"

// One option of a questionnaire question; `option` is sent back as the answer.
class YQOptionModel : public records::RecordOf<YQOptionModel> {
 public:
  records::Text option;
  records::Text desc;

  static const records::RecordType& declaration();
};
