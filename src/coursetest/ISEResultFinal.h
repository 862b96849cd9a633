#pragma once

#include "coursetest/ISEResult.h"

// The plain form: a return code and a total score.
class ISEResultFinal : public ISEResult {
 public:
  std::int32_t ret = 0;
  std::string toString() const override;
};
