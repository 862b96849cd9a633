#pragma once

#include "coursetest/ISEResult.h"

// A sentence or chapter reading.
class ISEResultReadSentence : public ISEResult {
 public:
  ISEResultReadSentence();
  std::string toString() const override;
};
