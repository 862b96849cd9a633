#pragma once

#include "records/RecordOf.h"
#include "records/RecordValues.h"

// One line of a lyrics file: when it begins and its words.
class YQLRCModel : public records::RecordOf<YQLRCModel> {
 public:
  records::Number time = 0.0;  // seconds from the start of the audio
  records::Text lrcString;

  static const records::RecordType& declaration();
  double seconds() const { return time.value_or(0); }
};
