/*
 * Keeps the access token under one key of the settings store; nothing is cached here, so each read
 * asks the store again.
 */
#include "service/YQAccessToken.h"

#include "platform/base/UserDefaults.h"

namespace {
// Renaming this key would leave an already stored token unfound.
constexpr const char* kAccessTokenKey = "kYQAccessTokenKey";
}

YQAccessToken& YQAccessToken::manager() {
  static YQAccessToken shared;
  return shared;
}

void YQAccessToken::save(const std::optional<std::string>& token) {
  if (!token) return;
  auto& defaults = platform::UserDefaults::standard();
  defaults.setString(kAccessTokenKey, *token);
  // Asks for the write at once, unlike clear().
  defaults.synchronize();
}

std::optional<std::string> YQAccessToken::accessToken() const {
  return platform::UserDefaults::standard().stringForKey(kAccessTokenKey);
}

void YQAccessToken::clear() {
  platform::UserDefaults::standard().removeObjectForKey(kAccessTokenKey);
}
