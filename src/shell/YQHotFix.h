#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class YQHotFixApi;
namespace platform {
class DownloadTask;
}

// The patch step of the application delegate: runs the installed patch script at launch when
// its signature proves it comes from the service, asks the service for a newer one, and
// withdraws a script after a launch that died within 5 s.
class YQHotFix {
 public:
  static constexpr const char* kCrashCountKey = "syw.appCrashCount";
  static constexpr const char* kLastCheckKey = "syw.lastcheckupdate";
  static constexpr const char* kVersionKey = "syw.hotfixVersion";
  static constexpr const char* kBlackListKey = "syw.hotfixBlackListVersion";
  static constexpr const char* kSignKey = "syw.hotfixSign";
  // The version, signature and digest of a script being installed, until the install ends.
  static constexpr const char* kPendingKey = "syw.hotfixPending";
  static constexpr double kCheckInterval = 3600;

  // The service's patch-update query: calls back with the raw answer, nothing on failure.
  using Answer = std::function<void(const std::optional<nlohmann::json>&)>;
  using UpdateQuery = std::function<void(Answer)>;

  YQHotFix();
  ~YQHotFix();
  // Replaces the service's patch-update query (tests).
  void setUpdateQuery(UpdateQuery query) { query_ = std::move(query); }

  // Before the launch sequence: the crash guard, then the script and the update check.
  void launchStep();
  // An orderly end of the application is no crash: it counts as a launch that lived 5 s.
  void willTerminate();
  // On becoming active: the update check unless one applied within the hour.
  void yq_checkUpdate();
  void startHotFix();
  void evaluateScript();
  void checkUpdate();

  bool didAppShouldRollBack();
  // The installed script goes for good: its version is black-listed, its patches discarded.
  void rollBack();
  long long getCrashCount() const;
  void setCrashCount(long long count);
  bool isChecked() const;
  void updateLastCheckTime();
  bool isTargetVersion(const nlohmann::json& limit) const;
  // True when `version` is greater than the installed one (or none is installed).
  bool isNewVersion(const nlohmann::json& version) const;
  void clearLocalScript();
  void addCurrentVersionToBlackList();
  bool isBlackList() const;
  std::optional<std::string> signString() const;
  void saveSignString(const std::optional<std::string>& sign);
  std::optional<std::string> installedVersion() const;
  static std::filesystem::path jsLocalPath();
  // The script when the file exists and passes the signature check; else the file goes.
  std::optional<std::string> sourceString();
  bool validateSource(const std::filesystem::path& file, const std::optional<std::string>& sign);
  static std::optional<std::string> fileMD5(const std::filesystem::path& file);

 private:
  void downloadFile(const std::string& url, const std::string& version, const std::string& sign);
  void installDownload(const std::filesystem::path& downloaded, const std::string& version,
                       const std::string& sign);
  bool moveIntoPlace(const std::filesystem::path& downloaded);
  void finishInterruptedInstall();

  YQHotFixApi& hotFixApi();

  UpdateQuery query_;
  std::unique_ptr<YQHotFixApi> hotFixApi_;
  std::shared_ptr<platform::DownloadTask> download_;
  // A check (its query, then the download it started) is under way.
  bool checking_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
