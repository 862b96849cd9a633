#pragma once

#include <optional>
#include <string>

#include "platform/services/SocialShareClient.h"

// The outside platforms the application signs in with: the social-share client's platform
// name, the type the service knows it by, and which of the account's ids identifies it there.
struct YQSnsPlatform {
  const char* platformName;
  const char* type;
  std::string platform::SnsAccount::*identifier;

  static const YQSnsPlatform* named(const std::string& platformName);
  static const YQSnsPlatform& wechat();
  static const YQSnsPlatform& qq();
  static const YQSnsPlatform& weibo();

  // The type and identifier of an account, or nothing when its platform is unknown or its
  // identifier for that platform is empty.
  struct Identity {
    std::string type;
    std::string identifier;
  };
  static std::optional<Identity> identify(const platform::SnsAccount& account);
};
