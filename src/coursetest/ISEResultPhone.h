#pragma once

#include <cstdint>
#include <optional>
#include <string>

// One phone of a syllable, or a pause mark.
class ISEResultPhone {
 public:
  std::int32_t beg_pos = 0;
  std::int32_t end_pos = 0;
  std::optional<std::string> content;  // a phone symbol or a pause mark
  std::int32_t dp_message = 0;
  std::int32_t time_len = 0;

  // The phonetic symbol of `content`; none when there is no content.
  std::optional<std::string> getStdSymbol() const;
};
