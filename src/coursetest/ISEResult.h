#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "coursetest/ISEResultSentence.h"

// The result of one reading: its totals and its sentences. Subclasses say what was read.
class ISEResult {
 public:
  virtual ~ISEResult() = default;

  std::optional<std::string> language;
  std::optional<std::string> category;
  std::int32_t beg_pos = 0;
  std::int32_t end_pos = 0;
  std::optional<std::string> content;
  float total_score = 0;  // 0 to 5
  std::int32_t time_len = 0;
  std::optional<std::string> except_info;
  bool is_rejected = false;
  std::optional<std::vector<std::shared_ptr<ISEResultSentence>>> sentences;

  virtual std::string toString() const { return ""; }

 protected:
  // With the duration line and the Chinese details.
  std::string chineseReport() const;
  // Without the duration line, with the English details; a rejected reading says so first.
  std::string englishReport() const;
};
