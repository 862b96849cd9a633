#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "coursetest/ISEResultPhone.h"

// One syllable of a word.
class ISEResultSyll {
 public:
  std::int32_t beg_pos = 0;
  std::int32_t end_pos = 0;
  std::optional<std::string> content;  // phone symbols separated by single spaces
  std::optional<std::string> symbol;
  std::int32_t dp_message = 0;
  std::int32_t time_len = 0;
  std::optional<std::vector<std::shared_ptr<ISEResultPhone>>> phones;

  // The phonetic symbols of the phones in `content`, joined without a separator.
  std::string getStdSymbol() const;
};
