#include "foundation/YQGlobalConfig.h"

#include <map>

#include "platform/base/Config.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/base/UserDefaults.h"

using platform::UserDefaults;

namespace {
constexpr const char* kAppVersionKey = "com.syw.appVersion";
constexpr const char* kProductionModeKey = "com.syw.productionMode";
constexpr const char* kEnableDebugKey = "com.syw.enableDebug";
constexpr const char* kUserIdKey = "YQUserId";
constexpr const char* kBuildVersion = "1.0.0";

UserDefaults& defaults() { return UserDefaults::standard(); }
}  // namespace

std::string YQGlobalConfig::currentVersion() {
  return platform::Config::shared().string("bundle.shortVersion", kBuildVersion);
}

bool YQGlobalConfig::isNewBuildVersion() {
  const auto stored = defaults().stringForKey(kAppVersionKey);
  const std::string running = currentVersion();
  if (stored && platform::Text::compareNumeric(running, *stored) <= 0) return false;
  defaults().setString(kAppVersionKey, running);
  defaults().synchronize();
  return true;
}

void YQGlobalConfig::setProductionMode(bool productionMode) {
  defaults().setBool(kProductionModeKey, productionMode);
  defaults().synchronize();
}

bool YQGlobalConfig::isProductionMode() { return defaults().boolForKey(kProductionModeKey); }

void YQGlobalConfig::setEnableDebug(bool enableDebug) {
  defaults().setBool(kEnableDebugKey, enableDebug);
  defaults().synchronize();
  // The log shows debug lines only under the same flag.
  platform::Log::setDebugEnabled(enableDebug);
}

bool YQGlobalConfig::isEnableDebug() { return defaults().boolForKey(kEnableDebugKey); }

std::optional<std::string> YQGlobalConfig::userId() { return defaults().stringForKey(kUserIdKey); }

void YQGlobalConfig::saveUserId(const std::optional<std::string>& userId) {
  if (!userId) return;
  defaults().setString(kUserIdKey, *userId);
  defaults().synchronize();
}

int YQGlobalConfig::contentType(const std::optional<std::string>& type) {
  static const std::map<std::string, int> kScreenNumbers = {
      {"1", 1}, {"2", 4}, {"3", 3}, {"4", 2}, {"5", 0}};
  if (!type) return 2;
  auto found = kScreenNumbers.find(*type);
  return found == kScreenNumbers.end() ? 2 : found->second;
}
