#pragma once

#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "service/YQDeviceConfigModel.h"
#include "service/YQLogApi.h"

// Collects short failure texts for the service, keeps them in the key/object database until
// an upload has taken them, and sends the device report.
class YQLogManager {
 public:
  static constexpr const char* kTable = "YQLogManager";
  static constexpr const char* kBugReportDayKey = "syw.bugReportToday";

  static YQLogManager& manager();
  // A manager of its own (tests); the application uses the shared one.
  YQLogManager();
  YQLogManager(const YQLogManager&) = delete;
  YQLogManager& operator=(const YQLogManager&) = delete;

  // Stores {"content": text, "log_at": whole seconds since 1970} under the text of "log_at".
  void addBuglog(const std::optional<std::string>& text);
  // Uploads every stored failure log (newest first) in one body; after a 200 only the rows that
  // went up are removed, so logs added meanwhile wait for the next upload.
  void reportBugLog();
  void clearLocalBugLog();
  bool isBugReportToday() const;
  void updateBugReportToday();

  // The kept device record, else a freshly built one (not kept).
  std::shared_ptr<YQDeviceConfigModel> deviceConfigInfo() const;
  // `status` is "1" when the push client registered the alias, else "0".
  void reportDeviceLogWithPushStatus(const std::string& status);
  void reportDeviceLog();
  const std::shared_ptr<YQDeviceConfigModel>& deviceModel() const { return deviceModel_; }

  // The marketing name of the hardware, or its identifier when the name is not known.
  static std::string deviceModelName();

 private:
  static std::shared_ptr<YQDeviceConfigModel> buildDeviceConfig();
  void keepDeviceModel();
  void removeUploaded(const nlohmann::json& uploaded);

  YQLogApi api_;
  std::shared_ptr<YQDeviceConfigModel> deviceModel_;
  // Adding a row and removing the uploaded ones never interleave.
  std::mutex rowsMutex_;
  // Callbacks reach the manager through this (they do not outlive it).
  std::shared_ptr<YQLogManager*> self_;
};
