/*
 * Adds only a preset category and a choice of report to ISEResult.
 */
#pragma once

#include "coursetest/ISEResult.h"

// A word reading.
class ISEResultReadWord : public ISEResult {
 public:
  ISEResultReadWord();
  std::string toString() const override;
};
