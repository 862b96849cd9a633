#pragma once

#include <atomic>
#include <memory>
#include <string>

class YQVersionApi;
class YQVersionModel;

// Tells the user, at most once a calendar day, that the store offers a newer version, and offers
// to open the store page. The check itself runs at most once per process.
class YQVersionManager {
 public:
  // The date ("yy-MM-dd") on which the update alert was last decided; it holds no version.
  static constexpr const char* kShownDateKey = "com.syw.appLatestVersion";
  static constexpr const char* kDatePattern = "yy-MM-dd";
  static constexpr double kOpenStoreDelay = 0.2;

  static YQVersionManager& sharedManager();
  YQVersionManager(const YQVersionManager&) = delete;
  YQVersionManager& operator=(const YQVersionManager&) = delete;

  // Starts the query from a background thread and returns at once; the answer is decided on the
  // main queue.
  void checkLatestVersion();
  static std::string appLocalVersion();
  static bool isNewVersionWithServerVersion(const std::string& serverVersion,
                                            const std::string& localVersion);
  // True when the alert was decided today; otherwise records today and answers false.
  bool todayIsShowed();
  void showUpdateView(const std::string& version, const std::string& newFeature);
  // The store page the update action opens.
  static std::string appStorePageURL();

  // Tests: whether this process has already started its check.
  void resetForTesting(bool checkStarted = false);

 private:
  YQVersionManager();
  ~YQVersionManager();
  void didReceiveLatestVersion(const std::shared_ptr<YQVersionModel>& latest);
  YQVersionApi& versionApi();

  std::unique_ptr<YQVersionApi> versionApi_;
  std::atomic<bool> checkStarted_ = false;
};
