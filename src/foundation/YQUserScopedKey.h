#pragma once

#include <optional>
#include <string>

// Keys of stored copies that belong to one account (a screen's first page, say): the key, "_"
// and the signed-in user's id, so that a copy is only ever read by the account it was made
// for and waits for it across sign-outs.
class YQUserScopedKey {
 public:
  YQUserScopedKey() = delete;

  // Nothing while nobody is signed in.
  static std::optional<std::string> forKey(const std::string& key);
};
