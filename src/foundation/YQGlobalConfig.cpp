/*
 * Keeps flags, the user's id and profile, and the list of children under fixed keys of the
 * standard user defaults. Writes are followed by a synchronise, and reads go back to the store.
 * Records are rebuilt from their archive on each read, so a change to a returned object is lost
 * unless it is saved again. The children are stored as one list, and the current child is found by
 * searching it.
 */
#include "foundation/YQGlobalConfig.h"

#include <map>

#include "platform/base/Archiver.h"
#include "platform/base/Config.h"
#include "platform/base/Log.h"
#include "platform/base/Text.h"
#include "platform/base/UserDefaults.h"
#include "records/YQBabyModel.h"
#include "records/YQContentModel.h"
#include "records/YQUserModel.h"

using platform::UserDefaults;

namespace {
constexpr const char* kAppVersionKey = "com.syw.appVersion";
constexpr const char* kProductionModeKey = "com.syw.productionMode";
constexpr const char* kEnableDebugKey = "com.syw.enableDebug";
constexpr const char* kUserIdKey = "YQUserId";
constexpr const char* kUserKey = "YQUserModel";
constexpr const char* kBabiesKey = "YQUserBaby";
constexpr const char* kCurrentBabyKey = "YQUserCurrentBaby";
constexpr const char* kBuildVersion = "1.0.0";

UserDefaults& defaults() { return UserDefaults::standard(); }
}  // namespace

std::string YQGlobalConfig::currentVersion() {
  return platform::Config::shared().string("bundle.shortVersion", kBuildVersion);
}

bool YQGlobalConfig::isNewBuildVersion() {
  const auto stored = defaults().stringForKey(kAppVersionKey);
  const std::string running = currentVersion();
  // With nothing stored the build counts as new. Asking uses the answer up: the first call stores
  // the running version, so the next one compares equal and returns false. A lower running version
  // also returns false and leaves the higher one stored.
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
  // A missing id keeps the stored one; clearing it takes `removeUser`.
  if (!userId) return;
  defaults().setString(kUserIdKey, *userId);
  defaults().synchronize();
}

int YQGlobalConfig::contentType(const std::optional<std::string>& type) {
  return YQContentModel::screenNumberOfContentType(type);
}

void YQGlobalConfig::saveUser(const std::shared_ptr<YQUserModel>& user) {
  if (!user) return;
  defaults().setData(kUserKey, user->archivedData());
  defaults().synchronize();
}

std::shared_ptr<YQUserModel> YQGlobalConfig::user() {
  auto bytes = defaults().dataForKey(kUserKey);
  return bytes ? YQUserModel::fromArchive(*bytes) : nullptr;
}

void YQGlobalConfig::removeUser() {
  // Id and profile are saved separately under two keys, so both must go here. The children stay
  // until `removeAllBaby`.
  defaults().removeObjectForKey(kUserIdKey);
  defaults().removeObjectForKey(kUserKey);
  defaults().synchronize();
}

void YQGlobalConfig::setBabies(
    const std::optional<std::vector<std::shared_ptr<YQBabyModel>>>& babies) {
  if (!babies) return;
  // An empty list still replaces the stored one; only a missing list leaves it alone. Archiving
  // comes before the removal, so an exception here keeps the old list.
  const std::string archive = YQBabyModel::archivedData(*babies);
  defaults().removeObjectForKey(kBabiesKey);
  defaults().setData(kBabiesKey, archive);
  defaults().synchronize();
}

std::optional<std::vector<std::shared_ptr<YQBabyModel>>> YQGlobalConfig::getbabies() {
  auto bytes = defaults().dataForKey(kBabiesKey);
  if (!bytes) return std::nullopt;
  YQBabyModel::declaration();  // the archiver must know the type before it restores one
  auto list = platform::Archiver::unarchiveRecordList(*bytes);
  if (!list) return std::nullopt;
  std::vector<std::shared_ptr<YQBabyModel>> babies;
  for (auto& record : *list) {
    auto baby = std::dynamic_pointer_cast<YQBabyModel>(record);
    // One element of another type makes the whole list unreadable rather than shorter.
    if (!baby) return std::nullopt;
    babies.push_back(std::move(baby));
  }
  return babies;
}

std::shared_ptr<YQBabyModel> YQGlobalConfig::getCurrentBaby() {
  auto babies = getbabies();
  if (!babies) return nullptr;
  for (const auto& baby : *babies) {
    // With flags "0", "1", "1" the second child is returned. Null means either that none is
    // selected or that no list could be read.
    if (baby->is_selected == "1") return baby;
  }
  return nullptr;
}

void YQGlobalConfig::removeAllBaby() {
  defaults().removeObjectForKey(kBabiesKey);
  defaults().removeObjectForKey(kCurrentBabyKey);
  defaults().synchronize();
}
