/*
 * Holds one word as plain values, filled by the parser and read by the report builders; absent
 * attributes leave zero or none.
 */
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "coursetest/ISEResultSyll.h"

// One word of a sentence with its score and syllables.
class ISEResultWord {
 public:
  std::int32_t beg_pos = 0;
  std::int32_t end_pos = 0;
  std::optional<std::string> content;
  // A code for translateDpMessageInfo: 16 prints as 漏读.
  std::int32_t dp_message = 0;
  std::int32_t global_index = 0;
  std::int32_t index = 0;
  std::optional<std::string> symbol;
  std::int32_t time_len = 0;
  float total_score = 0;
  std::optional<std::vector<std::shared_ptr<ISEResultSyll>>> sylls;
};
