#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "coursetest/ISEResultWord.h"

// One sentence of a reading. No attribute fills its score.
class ISEResultSentence {
 public:
  std::int32_t beg_pos = 0;
  std::int32_t end_pos = 0;
  std::optional<std::string> content;
  float total_score = 0;
  std::int32_t time_len = 0;
  std::int32_t index = 0;
  std::int32_t word_count = 0;
  std::optional<std::vector<std::shared_ptr<ISEResultWord>>> words;
};
