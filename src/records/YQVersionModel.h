#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"

// The latest version of the application in the store, as the service answers it.
class YQVersionModel : public records::RecordOf<YQVersionModel> {
 public:
  records::Text version;
  records::Text version_desc;
  records::Text is_force;

  static const records::RecordType& declaration();
};
