#pragma once

#include <optional>
#include <string>

// The access token the service issued at sign-in, kept in the settings store.
class YQAccessToken {
 public:
  static YQAccessToken& manager();

  // A missing token is ignored (the stored one stays).
  void save(const std::optional<std::string>& token);
  std::optional<std::string> accessToken() const;
  // Removes the token; the store writes the removal in its own time.
  void clear();

 private:
  YQAccessToken() = default;
};
