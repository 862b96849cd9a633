#pragma once

#include <cstdint>
#include <optional>
#include <string>

// One playable source of a video: its definition level (1 "原始", 10 "标清", 20 "高清",
// 30 "超清"), the label the player shows and its address. Sources are equal when level, label
// (a missing label is never equal) and address are.
struct DUDurodiVideoModel {
  std::int64_t typeLevel = 0;
  std::optional<std::string> type;
  std::optional<std::string> sourceURL;

  bool operator==(const DUDurodiVideoModel& other) const {
    return typeLevel == other.typeLevel && type && other.type && *type == *other.type &&
           sourceURL == other.sourceURL;
  }
};
