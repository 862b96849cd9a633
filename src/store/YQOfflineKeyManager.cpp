#include "store/YQOfflineKeyManager.h"

#include "platform/base/Text.h"

const char* YQOfflineKeyManager::sourceWord(Source source) {
  switch (source) {
    case Source::Content:
      return "content";
    case Source::Course:
      return "course";
    case Source::Player:
      return "player";
  }
  return "content";
}

std::string YQOfflineKeyManager::keyWithSource(Source source,
                                               const std::optional<std::string>& contentId) {
  // A missing id reads as the platform's text of nothing, as "%@" would write it.
  return std::string(sourceWord(source)) + (contentId ? *contentId : std::string("(null)"));
}
