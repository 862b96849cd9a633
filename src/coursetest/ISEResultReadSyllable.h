#pragma once

#include "coursetest/ISEResult.h"

// A syllable reading (always Chinese).
class ISEResultReadSyllable : public ISEResult {
 public:
  ISEResultReadSyllable();
  std::string toString() const override;
};
