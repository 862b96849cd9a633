#pragma once

#include <optional>
#include <string>

// Forms the key under which an offline record is stored: the item's source word followed by
// its id. Each kind of item has its own word, so a content, a course resource and a player item
// with the same id never share a record.
class YQOfflineKeyManager {
 public:
  enum class Source { Content = 0, Course = 1, Player = 2 };

  static std::string keyWithSource(Source source, const std::optional<std::string>& contentId);
  static const char* sourceWord(Source source);
};
