/*
 * Runs two separate flows to the service. Failure texts are stored as database rows, sent together
 * by reportBugLog and deleted in removeUploaded once the upload has succeeded. The device report
 * is built from the platform's settings, kept in deviceModel_ and posted by reportDeviceLog. The
 * rows are guarded by a mutex; the kept record is not.
 */
#include "service/YQLogManager.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "foundation/YQDBManager.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQNetMonitor.h"
#include "platform/base/Dates.h"
#include "platform/base/Device.h"
#include "platform/base/Permissions.h"
#include "platform/base/Text.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Display.h"

using nlohmann::json;

namespace {

// Maps hardware identifiers to the names that are reported; several identifiers may share one
// name. An identifier missing here is reported as it is, so a new device needs an entry only to
// get a readable name.
const std::map<std::string, std::string>& marketingNames() {
  static const std::map<std::string, std::string> names = {
      {"iPhone1,1", "iPhone 1G"},
      {"iPhone1,2", "iPhone 3G"},
      {"iPhone2,1", "iPhone 3GS"},
      {"iPhone3,1", "iPhone 4"},
      {"iPhone3,2", "Verizon iPhone 4"},
      {"iPhone4,1", "iPhone 4S"},
      {"iPhone5,1", "iPhone 5"},
      {"iPhone5,2", "iPhone 5"},
      {"iPhone5,3", "iPhone 5C"},
      {"iPhone5,4", "iPhone 5C"},
      {"iPhone6,1", "iPhone 5S"},
      {"iPhone6,2", "iPhone 5S"},
      {"iPhone7,1", "iPhone 6 Plus"},
      {"iPhone7,2", "iPhone 6"},
      {"iPhone8,1", "iPhone 6s"},
      {"iPhone8,2", "iPhone 6s Plus"},
      {"iPhone9,1", "iPhone 7"},
      {"iPhone9,3", "iPhone 7"},
      {"iPhone9,2", "iPhone 7 Plus"},
      {"iPhone9,4", "iPhone 7 Plus"},
      {"iPod1,1", "iPod Touch 1G"},
      {"iPod2,1", "iPod Touch 2G"},
      {"iPod3,1", "iPod Touch 3G"},
      {"iPod4,1", "iPod Touch 4G"},
      {"iPod5,1", "iPod Touch 5G"},
      {"iPad1,1", "iPad"},
      {"iPad2,1", "iPad 2 (WiFi)"},
      {"iPad2,2", "iPad 2 (GSM)"},
      {"iPad2,3", "iPad 2 (CDMA)"},
      {"iPad2,4", "iPad 2 (32nm)"},
      {"iPad2,5", "iPad mini (WiFi)"},
      {"iPad2,6", "iPad mini (GSM)"},
      {"iPad2,7", "iPad mini (CDMA)"},
      {"iPad3,1", "iPad 3(WiFi)"},
      {"iPad3,2", "iPad 3(CDMA)"},
      {"iPad3,3", "iPad 3(4G)"},
      {"iPad3,4", "iPad 4 (WiFi)"},
      {"iPad3,5", "iPad 4 (4G)"},
      {"iPad3,6", "iPad 4 (CDMA)"},
      {"iPad4,1", "iPad Air"},
      {"iPad4,2", "iPad Air"},
      {"iPad4,3", "iPad Air"},
      {"iPad5,3", "iPad Air 2"},
      {"iPad5,4", "iPad Air 2"},
      {"i386", "Simulator"},
      {"x86_64", "Simulator"},
      {"iPad4,4", "iPad mini 2"},
      {"iPad4,5", "iPad mini 2"},
      {"iPad4,6", "iPad mini 2"},
      {"iPad4,7", "iPad mini 3"},
      {"iPad4,8", "iPad mini 3"},
      {"iPad4,9", "iPad mini 3"},
  };
  return names;
}

std::string granted(bool yes) { return yes ? "1" : "0"; }

}  // namespace

YQLogManager& YQLogManager::manager() {
  // Allocated and never deleted, so it is not destroyed during static destruction at exit, when
  // other code might still use it.
  static YQLogManager* shared = new YQLogManager();  // never released
  return *shared;
}

// The shared_ptr owns only a small cell that holds this pointer, not the manager. When the manager
// is destroyed the cell goes too, and weak copies held by callbacks stop locking.
YQLogManager::YQLogManager() : self_(std::make_shared<YQLogManager*>(this)) {}

void YQLogManager::addBuglog(const std::optional<std::string>& text) {
  if (!text) return;
  // Rounded down to whole seconds, so 1700000000.9 is stored as 1700000000 and its text becomes
  // the row's key. removeUploaded rebuilds that key from log_at, so the two forms must stay the
  // same.
  const auto logAt = static_cast<long long>(std::floor(platform::Dates::now()));
  std::lock_guard lock(rowsMutex_);
  YQDBManager::manager().insertObject(json{{"content", *text}, {"log_at", logAt}},
                                      std::to_string(logAt), kTable);
}

void YQLogManager::reportBugLog() {
  // The day mark is only read here. It is written by updateBugReportToday, which this method does
  // not call.
  if (isBugReportToday()) return;
  std::vector<json> rows;
  for (const auto& row : YQDBManager::manager().objectsAtTable(kTable).valueOrEvenIfUnknown({})) {
    // Rows that are not objects are left out, because value() in the sort below throws on them.
    if (row.value().is_object()) rows.push_back(row.value());
  }
  if (rows.empty()) return;
  // Newest first by the time of the log (the clock may have been set back between rows).
  std::stable_sort(rows.begin(), rows.end(), [](const json& a, const json& b) {
    // A row without log_at counts as 0 and goes last. The sort is stable, so rows of the same
    // second keep the order in which they were read.
    return a.value("log_at", 0.0) > b.value("log_at", 0.0);
  });
  const json logs = rows;
  std::weak_ptr<YQLogManager*> weak = self_;
  // The list is captured by value, so the callback removes exactly what was sent, even if rows
  // were added in the meantime. A failed upload leaves the rows in place.
  api_.uploadBugLog(logs, [weak, logs](bool uploaded) {
    auto self = weak.lock();
    if (uploaded && self && *self) (*self)->removeUploaded(logs);
  });
}

void YQLogManager::removeUploaded(const json& uploaded) {
  // Groups the sent logs by row key, keeping a list for each key because one second can hold
  // several logs.
  std::map<std::string, std::vector<json>> sentByKey;
  for (const auto& log : uploaded) {
    sentByKey[platform::Text::describe(log.value("log_at", json()))].push_back(log);
  }
  // Held for the whole scan. The mutex is not recursive, so the predicate must not call addBuglog
  // or clearLocalBugLog.
  std::lock_guard lock(rowsMutex_);
  // Rows share a key when added in the same second: each sent log takes one equal row, and
  // the rows that were not sent stay untouched.
  YQDBManager::manager().deleteObjectsWhere(
      kTable, [&sentByKey](const std::string& key, const YQDBObject& row) {
        auto sent = sentByKey.find(key);
        if (sent == sentByKey.end()) return false;
        // The key alone is not enough: a different text logged in the same second has the same key
        // but was not sent, so the whole value is compared.
        auto match = std::find(sent->second.begin(), sent->second.end(), row.value());
        if (match == sent->second.end()) return false;
        // Each sent log is used up by one row. If two equal logs were sent and a third was stored
        // during the upload, two rows are deleted and one stays.
        sent->second.erase(match);
        return true;
      });
}

void YQLogManager::clearLocalBugLog() {
  std::lock_guard lock(rowsMutex_);
  YQDBManager::manager().deleteAllAtTable(kTable);
}

bool YQLogManager::isBugReportToday() const {
  auto day = platform::UserDefaults::standard().dateForKey(kBugReportDayKey);
  // Without a stored date the answer is false, so the first report is not held back.
  return day && platform::Dates::isToday(*day);
}

void YQLogManager::updateBugReportToday() {
  auto& defaults = platform::UserDefaults::standard();
  defaults.setDate(kBugReportDayKey, platform::Dates::now());
  defaults.synchronize();
}

std::string YQLogManager::deviceModelName() {
  const auto identifier = platform::Device::current().modelIdentifier().value_or("");
  auto it = marketingNames().find(identifier);
  // Returns an empty string when the device gives no identifier; buildDeviceConfig replaces that
  // with its own text.
  return it == marketingNames().end() ? identifier : it->second;
}

// Takes a snapshot of the device and the permissions at this moment. is_push is not filled here,
// as it is known only after the push client has answered.
std::shared_ptr<YQDeviceConfigModel> YQLogManager::buildDeviceConfig() {
  auto config = std::make_shared<YQDeviceConfigModel>();
  const auto& device = platform::Device::current();
  const auto& permissions = platform::Permissions::shared();
  config->userId = YQGlobalConfig::userId();
  const auto name = deviceModelName();
  config->model = name.empty() ? "未知设备" : name;
  const auto systemName = device.systemName();
  const auto systemVersion = device.systemVersion();
  // One known part is enough, and the two are joined without a space: "iOS" and "10.2" give
  // "iOS10.2". The fallback text is used only when both are missing.
  config->system = systemName || systemVersion
                       ? systemName.value_or("") + systemVersion.value_or("")
                       : "未知系统";
  const auto size = platform::Display::main().size();
  config->screen = platform::Text::format(
      "%@*%@", {platform::Text::describe(size.width), platform::Text::describe(size.height)});
  config->app_version = YQGlobalConfig::currentVersion();
  config->gsm = YQNetMonitor::manager().networkName();
  config->is_gps = granted(permissions.location() == platform::LocationAuthorization::WhenInUse);
  config->coordinate = "";
  using Status = platform::AuthorizationStatus;
  config->is_microphone = granted(permissions.microphone() == Status::Authorized);
  config->is_camera = granted(permissions.camera() == Status::Authorized);
  config->is_album = granted(permissions.photoLibrary() == Status::Authorized);
  const auto notifications = permissions.notifications();
  // One of the three kinds is enough: with alerts and sounds off but badges on, this is "1".
  config->is_notify = granted(notifications.alert || notifications.badge || notifications.sound);
  return config;
}

std::shared_ptr<YQDeviceConfigModel> YQLogManager::deviceConfigInfo() const {
  // When a record is kept, the caller gets that same object, so changes made through the pointer
  // show up in later reports.
  return deviceModel_ ? deviceModel_ : buildDeviceConfig();
}

void YQLogManager::keepDeviceModel() {
  // Built once and then reused, so permissions changed after the first report do not alter later
  // ones from this manager.
  if (!deviceModel_) deviceModel_ = buildDeviceConfig();
}

void YQLogManager::reportDeviceLogWithPushStatus(const std::string& status) {
  // Must come first: it makes deviceModel_ non-null for the next line. The status then stays in
  // the kept record and goes out with later reports too.
  keepDeviceModel();
  deviceModel_->is_push = status;
  reportDeviceLog();
}

void YQLogManager::reportDeviceLog() {
  keepDeviceModel();
  // The result is ignored, but a callback is still needed: uploadConfigLog returns without sending
  // when it gets an empty one.
  api_.uploadConfigLog(deviceModel_->reportBody(), [](bool) {});
}
