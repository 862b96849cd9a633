#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/DownloadTask.h"
#include "platform/net/HttpSession.h"
#include "store/YQOfflineModel.h"

class YQDBManager;

// The one owner of offline downloads. Keeps offline records in the key/object database (table
// "YQOfflineManager", key = the record's offline key), downloads their media one at a time
// over the background session "com.syw.downloadSession" into the "download" folder of the
// documents folder, and rewrites the stored record as its download moves on. Screens see
// progress by reading the records again.
//
// Every public operation runs on the main thread. The session's events arrive on its own
// queue; the finished file is copied there, and every change to a stored record is made on the
// main queue by reading the stored record, changing only the fields the event concerns and
// writing it back, so a late progress report never undoes a pause.
class YQOfflineManager : public std::enable_shared_from_this<YQOfflineManager> {
 public:
  static constexpr const char* kTable = "YQOfflineManager";
  // The settings key of the account whose records the table holds. Records have no owner of
  // their own, so when another account signs in the records, files and transfers of the one
  // before go; the same account signing in again keeps them. That hand-over is one step, at the
  // sign-in (and when the manager is made, at launch): no query changes the table. Every sign-in
  // (YQGlobalConfig::kSignInNotification) is the one moment the table changes hands.
  static constexpr const char* kOwnerKey = "syw.offlineOwner";
  static constexpr const char* kSessionIdentifier = "com.syw.downloadSession";
  static constexpr const char* kDownloadFolder = "download";
  static constexpr std::int64_t kPageSize = 15;
  static constexpr double kRequestTimeout = 30;
  static constexpr double kNextDownloadDelay = 3;

  using RecordPtr = std::shared_ptr<YQOfflineModel>;
  // Hands over (and clears where it waits) the platform's background-transfer completion
  // handler; the application delegate keeps it.
  using CompletionHandlerSource = std::function<std::function<void()>()>;

  static YQOfflineManager& manager();
  // A manager of its own (tests; a restart is a new manager); the application uses the shared
  // one.
  static std::shared_ptr<YQOfflineManager> make(YQDBManager& db);
  ~YQOfflineManager();
  YQOfflineManager(const YQOfflineManager&) = delete;
  YQOfflineManager& operator=(const YQOfflineManager&) = delete;

  // Hands the table to the signed-in account (see kOwnerKey); nobody signed in changes
  // nothing.
  void userDidSignIn();

  bool isExistObject(const std::string& key);
  // Stores a new record and starts its download when nothing else is held. YES also when the
  // key is stored already (nothing changes); NO when the record has no remote address or the
  // insert fails.
  bool addObject(const RecordPtr& record, const std::string& key);
  bool updateObject(const RecordPtr& record, const std::string& key);
  // Deletes each key's rows, the record's file and its transfer; always YES.
  bool removeObjectWithKeys(const std::vector<std::string>& keys);
  bool removeAllObjects();
  // At most 15 records from the offset, newest first.
  std::vector<RecordPtr> objectsWithIndex(std::int64_t offset);
  std::vector<RecordPtr> allObjects();

  // Resumes the held transfer, else starts the newest unfinished record (after the Wi-Fi check).
  void beginNextDownloadQueue();
  // Starts the record's download on Wi-Fi; otherwise asks first.
  void isNetworkCanBeDownLoadForOfflineModel(const RecordPtr& record);
  void beginDownLoadForOfflineModel(const RecordPtr& record);
  // Suspends every transfer but the record's (none: every transfer) and stores them as paused.
  void pauseAllDownloadExcept(const RecordPtr& record);
  bool isExistDownloadQueue() const;

  void setBackgroundCompletionHandlerSource(CompletionHandlerSource source);
  // The one download session, made on first need.
  platform::HttpSessionPtr backgroundSession();
  platform::HttpSessionPtr sessionManager() const;
  std::vector<platform::DownloadTaskPtr> downloadTasks() const;

  // The "download" folder of the documents folder; made (and excluded from backup) on demand.
  static std::filesystem::path downloadFolder();
  // The record's own file in the download folder: its offline key made safe as a file name,
  // with the remote address's extension when that is plain letters and digits.
  static std::filesystem::path createLocalFileURL(const YQOfflineModel& record);
  // A plain file name inside the download folder; nothing for a name that would leave it.
  static std::optional<std::filesystem::path> localFileURL(const std::string& fileName);

 private:
  class SessionEvents;
  friend class SessionEvents;

  explicit YQOfflineManager(YQDBManager& db);
  void setupNotification();
  void pauseInterruptedRecords();
  void didAppEnterBackground();
  // Nothing when the table could not be read.
  std::optional<std::vector<RecordPtr>> storedRecords();

  RecordPtr storedRecord(const std::string& key);
  RecordPtr offlineModelForDownloadTask(unsigned long taskIdentifier);
  bool updateOfflineModel(const YQOfflineModel& record);
  // Reads the stored record, lets `change` alter it and writes it back (main queue).
  RecordPtr changeStoredRecord(const std::string& key,
                               const std::function<void(YQOfflineModel&)>& change);
  bool copyCachedFileIfFileExistsWithYQOfflineModel(const RecordPtr& record);
  // Where the record's file is now: the stored file name in today's download folder, or the
  // name made from its key.
  static std::filesystem::path currentLocalFile(const YQOfflineModel& record);
  static std::int64_t finishedState(const YQOfflineModel& record);
  void removeFileOf(const YQOfflineModel& record);
  void cancelTaskOf(const YQOfflineModel& record);
  platform::DownloadTaskPtr heldTask(std::int64_t identifier) const;
  void dropTask(unsigned long identifier);
  void presentCellularAlert(const RecordPtr& record);

  // Session events (session queue).
  void didWriteData(const platform::DownloadTaskPtr& task, std::int64_t written,
                    std::int64_t expected);
  void didFinishDownloading(const platform::DownloadTaskPtr& task,
                            const std::filesystem::path& location);
  void didComplete(const platform::HttpTaskPtr& task, const std::optional<platform::Error>& error);
  void didFinishEventsForBackgroundSession();

  YQDBManager& dbManager_;
  mutable std::mutex mutex_;
  platform::HttpSessionPtr sessionManager_;
  std::vector<platform::DownloadTaskPtr> downloadTasks_;
  // The record key of every task made in this process.
  std::map<unsigned long, std::string> taskKeys_;
  CompletionHandlerSource completionHandlerSource_;
};
