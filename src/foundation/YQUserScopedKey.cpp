/*
 * Reads the id at each call: "feed" for user "42" gives "feed_42"; an empty id gives nothing.
 */
#include "foundation/YQUserScopedKey.h"

#include "foundation/YQGlobalConfig.h"

std::optional<std::string> YQUserScopedKey::forKey(const std::string& key) {
  const auto id = YQGlobalConfig::userId();
  if (!id || id->empty()) return std::nullopt;
  return key + "_" + *id;
}
