/*
 * Maps a social-share account to the type and id the service expects, using one constant table.
 * identify() finds the row by platform name, then reads the id through the row's member pointer,
 * so a new platform needs a row but no new branch.
 */
#include "account/YQSnsPlatform.h"

#include <array>

#include "foundation/YQTool.h"

using platform::SnsAccount;

namespace {
// clang-format off
const std::array<YQSnsPlatform, 3> kPlatforms{{
    {"wxsession", "wechat", &SnsAccount::unionId},
    {"qq",        "qq",     &SnsAccount::openId},
    {"sina",      "weibo",  &SnsAccount::usid},
}};
// clang-format on
}  // namespace

const YQSnsPlatform* YQSnsPlatform::named(const std::string& platformName) {
  for (const auto& platform : kPlatforms) {
    if (platformName == platform.platformName) return &platform;
  }
  return nullptr;
}

// These three index the table by position, so its row order must stay as it is.
const YQSnsPlatform& YQSnsPlatform::wechat() { return kPlatforms[0]; }
const YQSnsPlatform& YQSnsPlatform::qq() { return kPlatforms[1]; }
const YQSnsPlatform& YQSnsPlatform::weibo() { return kPlatforms[2]; }

std::optional<YQSnsPlatform::Identity> YQSnsPlatform::identify(const SnsAccount& account) {
  const auto* platform = named(account.platformName);
  if (!platform) return std::nullopt;
  // For "sina" this reads usid: a value of "42" gives {"weibo", "42"}, whatever the other ids
  // hold.
  const std::string& identifier = account.*(platform->identifier);
  if (YQTool::isEmptyString(identifier)) return std::nullopt;
  return Identity{platform->type, identifier};
}
