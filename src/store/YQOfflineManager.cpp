/*
 * Keeps offline records in a database table and fetches their media through one background
 * session. addObject stores a row and then uses a cached file or starts the queue, which picks one
 * transfer, checks the network and ties the task to its row by task identifier. Session events
 * come back through SessionEvents and change rows from blocks on the main queue; a saved file
 * starts the next download. mutex_ guards the session, the task list, the task keys and the
 * completion handler source, and is released before the database is used.
 */
#include "store/YQOfflineManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "foundation/YQDBManager.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQNetMonitor.h"
#include "foundation/YQTool.h"
#include "platform/base/Crypto.h"
#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Numbers.h"
#include "platform/base/URLPath.h"
#include "platform/base/UserDefaults.h"
#include "platform/net/NetworkActivity.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "player/DUDurodiFile.h"

namespace fs = std::filesystem;
using platform::MainQueue;

namespace {
// Longest file name made from a key as it is; longer keys are named by their digest.
constexpr std::size_t kMaxPlainNameLength = 120;
constexpr std::size_t kMaxExtensionLength = 10;

// The extension of the remote address's file, when it is plain letters and digits.
std::string plainExtension(const std::optional<std::string>& url) {
  if (!url) return {};
  std::string extension = platform::URLPath::extension(*url);
  // An extension that fails the test is dropped whole, not shortened: "mp4" stays, "mp4-1" gives
  // none, and the file is then named without one.
  if (extension.empty() || extension.size() > kMaxExtensionLength) return {};
  // The bytes are read as unsigned because std::isalnum is undefined for negative values, which a
  // plain char may hold for non-ASCII text.
  for (unsigned char c : extension) {
    if (!std::isalnum(c)) return {};
  }
  return extension;
}

// Letters, digits and "-" stay; every other byte becomes "_" and two hexadecimal digits, so
// different keys give different names and none can name another folder.
std::string safeName(const std::string& key) {
  // "content12/3" becomes "content12_2f3". The underscore is escaped too, as "_5f", since a bare
  // one could be confused with an escape.
  static const char* kHex = "0123456789abcdef";
  std::string out;
  for (unsigned char c : key) {
    if (std::isalnum(c) || c == '-') {
      out += static_cast<char>(c);
    } else {
      out += '_';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  // The limit applies to the escaped text: 40 slashes give 120 characters and stay, 41 give 123
  // and are replaced by the digest. An empty key is digested as well, so the result is never
  // empty.
  if (out.empty() || out.size() > kMaxPlainNameLength) {
    out = "key_" + platform::Crypto::md5Hex(key);
  }
  return out;
}

bool isPlainFileName(const std::string& name) {
  // The name is joined to the download folder, so it has to be a single component; "..", or a name
  // with a slash in it, would lead elsewhere.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

std::string textOf(const std::optional<std::string>& text) { return text.value_or(""); }

// A download that failed without anything to resume from starts over from the list.
void backToWaiting(YQOfflineModel& stored) {
  // The record must have an attach, which changeStoredRecord ensures before it applies this. With
  // the progress at 0 the queue counts the record as unfinished.
  stored.attach->precent = 0;
  stored.attach->offlineState = YQAttachmentModel::Waiting;
  stored.attach->taskIdentifier = -1;
}
}  // namespace

// Hands the session's events to the manager while it lives.
class YQOfflineManager::SessionEvents : public platform::SessionDelegate {
 public:
  // The manager holds the session and the session is given this object, so a strong pointer back
  // could keep the manager alive and its destructor from running.
  explicit SessionEvents(std::weak_ptr<YQOfflineManager> owner) : owner_(std::move(owner)) {}

  void didWriteData(platform::HttpSession&, const platform::DownloadTaskPtr& task, std::int64_t,
                    std::int64_t written, std::int64_t expected) override {
    if (auto owner = owner_.lock()) owner->didWriteData(task, written, expected);
  }
  void didFinishDownloadingTo(platform::HttpSession&, const platform::DownloadTaskPtr& task,
                              const fs::path& location) override {
    if (auto owner = owner_.lock()) owner->didFinishDownloading(task, location);
  }
  void didCompleteWithError(platform::HttpSession&, const platform::HttpTaskPtr& task,
                            const std::optional<platform::Error>& error) override {
    if (auto owner = owner_.lock()) owner->didComplete(task, error);
  }
  void didFinishEventsForBackgroundSession(platform::HttpSession&) override {
    if (auto owner = owner_.lock()) owner->didFinishEventsForBackgroundSession();
  }

 private:
  std::weak_ptr<YQOfflineManager> owner_;
};

// ---- Making

YQOfflineManager& YQOfflineManager::manager() {
  // The pointer is allocated once and never deleted, so the shared manager is not destroyed at
  // exit while other statics go away.
  static auto* shared = new std::shared_ptr<YQOfflineManager>(make(YQDBManager::manager()));
  return **shared;
}

std::shared_ptr<YQOfflineManager> YQOfflineManager::make(YQDBManager& db) {
  // The remaining steps cannot move into the constructor: shared_from_this throws, and
  // weak_from_this is empty, until a shared pointer owns the object.
  std::shared_ptr<YQOfflineManager> manager(new YQOfflineManager(db));
  manager->setupNotification();
  manager->pauseInterruptedRecords();
  manager->userDidSignIn();
  return manager;
}

void YQOfflineManager::pauseInterruptedRecords() {
  // A new manager holds no transfer: a record still marked as downloading was cut off when
  // the last process ended. It shows as paused (its task identifier stays, so the session's
  // report of that transfer still finds it) and can be started or deleted again.
  for (const auto& record : allObjects()) {
    if (!record->attach || !record->offline_key ||
        record->attach->offlineState != YQAttachmentModel::Downloading) {
      continue;
    }
    changeStoredRecord(*record->offline_key, [](YQOfflineModel& stored) {
      stored.attach->offlineState = YQAttachmentModel::Paused;
    });
  }
}

YQOfflineManager::YQOfflineManager(YQDBManager& db) : dbManager_(db) {}

YQOfflineManager::~YQOfflineManager() {
  platform::HttpSessionPtr session;
  {
    // The session is only copied under the lock and cancelled after it is released, so the
    // cancelling does not run with mutex_ held. The weak pointers to this manager have already
    // expired, so late events reach no one.
    std::lock_guard lock(mutex_);
    session = sessionManager_;
  }
  if (session) session->invalidateAndCancel();
}

void YQOfflineManager::setupNotification() {
  std::weak_ptr<YQOfflineManager> weak = weak_from_this();
  platform::NotificationCenter::defaultCenter().addObserver(
      platform::Application::kDidEnterBackgroundNotification,
      std::shared_ptr<const void>(shared_from_this()), [weak](const platform::Notification&) {
        if (auto self = weak.lock()) self->didAppEnterBackground();
      });
  platform::NotificationCenter::defaultCenter().addObserver(
      YQGlobalConfig::kSignInNotification, std::shared_ptr<const void>(shared_from_this()),
      [weak](const platform::Notification&) {
        if (auto self = weak.lock()) self->userDidSignIn();
      });
}

// With no record to spare, every held transfer is suspended and its row marked as paused.
void YQOfflineManager::didAppEnterBackground() { pauseAllDownloadExcept(nullptr); }

void YQOfflineManager::setBackgroundCompletionHandlerSource(CompletionHandlerSource source) {
  std::lock_guard lock(mutex_);
  completionHandlerSource_ = std::move(source);
}

platform::HttpSessionPtr YQOfflineManager::backgroundSession() {
  std::lock_guard lock(mutex_);
  // The session is made on first use, under the lock, so that two callers cannot make two with the
  // same identifier. If making it fails, the member stays empty, the caller gets null and the next
  // call tries again.
  if (sessionManager_) return sessionManager_;
  auto configuration = platform::SessionConfiguration::backgroundConfiguration(kSessionIdentifier);
  configuration.httpMaximumConnectionsPerHost = 2;
  configuration.discretionary = true;
  try {
    sessionManager_ = platform::HttpSession::make(
        configuration, std::make_shared<SessionEvents>(weak_from_this()));
  } catch (const std::exception& e) {
    platform::Log::error(std::string("download session: ") + e.what());
  }
  return sessionManager_;
}

platform::HttpSessionPtr YQOfflineManager::sessionManager() const {
  std::lock_guard lock(mutex_);
  return sessionManager_;
}

std::vector<platform::DownloadTaskPtr> YQOfflineManager::downloadTasks() const {
  std::lock_guard lock(mutex_);
  // Callers get a copy and can walk it without the lock while dropTask changes the list.
  return downloadTasks_;
}

bool YQOfflineManager::isExistDownloadQueue() const {
  std::lock_guard lock(mutex_);
  return !downloadTasks_.empty();
}

platform::DownloadTaskPtr YQOfflineManager::heldTask(std::int64_t identifier) const {
  std::lock_guard lock(mutex_);
  for (const auto& task : downloadTasks_) {
    // Records store the identifier as a signed number, with -1 for no transfer, so the task's
    // unsigned one is converted before comparing.
    if (static_cast<std::int64_t>(task->taskIdentifier()) == identifier) return task;
  }
  return nullptr;
}

void YQOfflineManager::dropTask(unsigned long identifier) {
  std::lock_guard lock(mutex_);
  // Only the held task goes; its entry in taskKeys_ stays. didComplete relies on that when it
  // drops a failed task first and then looks up its record by the same identifier.
  std::erase_if(downloadTasks_,
                [&](const auto& task) { return task->taskIdentifier() == identifier; });
}

// ---- Files

fs::path YQOfflineManager::downloadFolder() {
  const fs::path folder = platform::Folders::documents() / kDownloadFolder;
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    // create_directories also returns false when the folder already exists, for instance because
    // another caller has just made it, so only a set error code counts as a failure.
    if (!fs::create_directories(folder, ec) && ec) {
      platform::Log::error("error create directroy: " + folder.string() +
                           ", error:" + ec.message());
      return folder;
    }
    std::string reason;
    if (!platform::Folders::setExcludedFromBackup(folder, &reason)) {
      platform::Log::error("error excluding " + folder.string() + " from backup " + reason);
    }
  }
  return folder;
}

std::optional<fs::path> YQOfflineManager::localFileURL(const std::string& fileName) {
  if (!isPlainFileName(fileName)) return std::nullopt;
  return downloadFolder() / fileName;
}

fs::path YQOfflineManager::createLocalFileURL(const YQOfflineModel& record) {
  // Key "content42" with a remote file "a.mp4" gives "content42.mp4" in the download folder. The
  // name depends on the key and the extension alone, so a second download of the same record lands
  // on the same path.
  const std::string key = textOf(record.offline_key);
  const std::string extension =
      plainExtension(record.attach ? record.attach->remoteURL : std::nullopt);
  std::string name = safeName(key);
  if (!extension.empty()) name += "." + extension;
  return downloadFolder() / name;
}

fs::path YQOfflineManager::currentLocalFile(const YQOfflineModel& record) {
  if (record.attach && record.attach->localURL) {
    // The documents folder may have moved since the record was stored: the file keeps its
    // name inside today's download folder.
    if (auto path = localFileURL(fs::path(*record.attach->localURL).filename().string())) {
      return *path;
    }
  }
  return createLocalFileURL(record);
}

void YQOfflineManager::removeFileOf(const YQOfflineModel& record) {
  // A record without a stored path removes nothing, although currentLocalFile could still form a
  // name for it.
  if (!record.attach || !record.attach->localURL) return;
  const fs::path file = currentLocalFile(record);
  std::error_code ec;
  if (fs::is_regular_file(file, ec)) fs::remove(file, ec);
}

std::int64_t YQOfflineManager::finishedState(const YQOfflineModel& record) {
  // Audio is marked as audio; every other finished file as video, so that nothing finished
  // stays marked as downloading.
  return record.content_type == "3" ? YQAttachmentModel::AudioComplete
                                    : YQAttachmentModel::VideoComplete;
}

// ---- Records

YQOfflineManager::RecordPtr YQOfflineManager::storedRecord(const std::string& key) {
  // A failed read and a missing row both end in null here. Code that must tell them apart, such as
  // addObject, asks for the state of the rows itself.
  auto rows = dbManager_.objectForKey(key, kTable);
  for (const auto& row : rows.valueOrEvenIfUnknown({})) {
    if (auto record = row.record<YQOfflineModel>()) return record;
  }
  return nullptr;
}

YQOfflineManager::RecordPtr YQOfflineManager::offlineModelForDownloadTask(
    unsigned long taskIdentifier) {
  // The stored identifier is compared even when the key is known. Once task 5 has finished, its
  // row holds -1, so a late progress report of task 5 matches nothing and cannot overwrite the
  // finished state.
  const auto matches = [taskIdentifier](const RecordPtr& record) {
    return record && record->attach && record->offline_key &&
           record->attach->taskIdentifier == static_cast<std::int64_t>(taskIdentifier);
  };
  // A task made here names its record: one row is read, not the whole table (progress comes
  // many times a second).
  std::optional<std::string> key;
  {
    std::lock_guard lock(mutex_);
    if (auto found = taskKeys_.find(taskIdentifier); found != taskKeys_.end()) key = found->second;
  }
  if (key) {
    auto record = storedRecord(*key);
    // A known key whose row no longer matches ends the search; the scan below is for identifiers
    // with no key.
    return matches(record) ? record : nullptr;
  }
  // A task of an earlier process: its record is found by the stored identifier.
  for (const auto& record : storedRecords().value_or(std::vector<RecordPtr>{})) {
    if (matches(record)) return record;
  }
  return nullptr;
}

bool YQOfflineManager::updateOfflineModel(const YQOfflineModel& record) {
  if (!record.offline_key) return false;
  // The database gets a deep copy, so later changes to the caller's record do not reach into what
  // was handed over.
  return dbManager_.updateObject(record.deepCopy(), *record.offline_key, kTable);
}

YQOfflineManager::RecordPtr YQOfflineManager::changeStoredRecord(
    const std::string& key, const std::function<void(YQOfflineModel&)>& change) {
  // The row is read afresh, changed and written back, so a caller with an older copy alters just
  // the fields its function touches. The function can count on an attach. When the row is gone it
  // is not called and null is returned, which didFinishDownloading takes as "deleted meanwhile".
  auto record = storedRecord(key);
  if (!record) return nullptr;
  if (!record->attach) {
    record->attach = std::make_shared<YQAttachmentModel>();
    record->attach->offline_key = key;
  }
  change(*record);
  dbManager_.updateObject(record, key, kTable);
  return record;
}

void YQOfflineManager::userDidSignIn() {
  // Runs when the manager is made and at every sign-in. With no user, or the same owner as before,
  // nothing happens. With owner "7" and user "9", the rows, transfers and files of "7" go before
  // "9" is recorded; without an owner the records stay and are simply claimed.
  const auto user = YQGlobalConfig::userId();
  if (!user || user->empty()) return;
  auto& defaults = platform::UserDefaults::standard();
  const auto owner = defaults.stringForKey(kOwnerKey);
  if (owner == user) return;
  // Records kept from before owners were recorded belong to the account signed in now.
  if (owner) {
    // The other account's files cannot be named now, or its rows stay: both go at the next
    // sign-in. The rows go first, so that no row lists a download whose file is gone.
    const auto records = storedRecords();
    if (!records || !dbManager_.deleteAllAtTable(kTable)) return;
    for (const auto& record : *records) {
      cancelTaskOf(*record);
      removeFileOf(*record);
    }
    std::vector<platform::DownloadTaskPtr> tasks;
    {
      std::lock_guard lock(mutex_);
      // The list is emptied under the lock and its tasks cancelled after it. This also catches
      // tasks that belong to no row that could be read.
      tasks.swap(downloadTasks_);
      taskKeys_.clear();
    }
    for (const auto& task : tasks) task->cancel();
  }
  // The owner is written last: an early return above leaves the old one in place, and that is what
  // makes the next sign-in try again.
  defaults.setString(kOwnerKey, *user);
  defaults.synchronize();
}

bool YQOfflineManager::isExistObject(const std::string& key) {
  return dbManager_.objectForKey(key, kTable).isFound();
}

bool YQOfflineManager::addObject(const RecordPtr& record, const std::string& key) {
  if (!record) return false;
  switch (dbManager_.objectForKey(key, kTable).state()) {
    case YQDBManager::Rows::State::Found:
      // An item already stored counts as success, but its row is left as it is and no download is
      // started for it.
      return true;
    case YQDBManager::Rows::State::Unknown:
      // Whether it is stored cannot be told: nothing is added (a second row would be a second
      // download).
      return false;
    case YQDBManager::Rows::State::Absent:
      break;
  }
  if (!record->attach) {
    record->attach = std::make_shared<YQAttachmentModel>();
    record->attach->offline_key = key;
  }
  // The file name below is made from offline_key, so the key has to be set before
  // createLocalFileURL runs.
  if (!record->offline_key) record->offline_key = key;
  // Nothing could ever be fetched for an item without an address.
  if (!record->attach->remoteURL || record->attach->remoteURL->empty()) return false;
  record->attach->localURL = createLocalFileURL(*record).string();
  // The row must exist before the cached file is copied, because the copy records its result by
  // updating that row.
  if (!dbManager_.insertObject(record->deepCopy(), key, kTable)) return false;
  // A cached file makes a transfer unnecessary. Otherwise the queue is started only when no task
  // is held; with one held, the new record waits until a finished download starts the next.
  if (!copyCachedFileIfFileExistsWithYQOfflineModel(record) && !isExistDownloadQueue()) {
    beginNextDownloadQueue();
  }
  return true;
}

bool YQOfflineManager::updateObject(const RecordPtr& record, const std::string& key) {
  if (!record) return false;
  return dbManager_.updateObject(record->deepCopy(), key, kTable);
}

bool YQOfflineManager::copyCachedFileIfFileExistsWithYQOfflineModel(const RecordPtr& record) {
  // The record must have an attach, as addObject has made sure. On each failure the record stays
  // unchanged and false is returned, so the caller goes on to a normal download.
  auto cached = aa_playableCacheFileWithURL(record->attach->remoteURL);
  if (!cached) return false;
  const fs::path target = currentLocalFile(*record);
  std::error_code ec;
  // copy_file without options refuses an existing target, so an earlier file has to go first.
  fs::remove(target, ec);
  if (!fs::copy_file(*cached, target, ec) || ec) return false;
  record->attach->localURL = target.string();
  // The progress becomes 100 only after the copy has succeeded, since isFinished is read as "the
  // file is there".
  record->attach->precent = 100;
  record->attach->offlineState = finishedState(*record);
  record->attach->taskIdentifier = -1;
  updateOfflineModel(*record);
  return true;
}

// Keys that cannot be read or deleted are skipped, and the result is true all the same, so it does
// not tell whether every row went.
bool YQOfflineManager::removeObjectWithKeys(const std::vector<std::string>& keys) {
  for (const auto& key : keys) {
    // The row is read before it is deleted because only its record names the transfer and the
    // file. With the row gone first, the closing event of the cancelled transfer finds no record
    // to change.
    auto rows = dbManager_.objectForKey(key, kTable);
    // A row that cannot be read stays with its file: its file is removed with it later.
    if (!rows.isFound() || !dbManager_.deleteObjectForKey(key, kTable)) continue;
    if (auto record = rows.value().front().record<YQOfflineModel>()) {
      cancelTaskOf(*record);
      removeFileOf(*record);
    }
  }
  return true;
}

bool YQOfflineManager::removeAllObjects() {
  // The files cannot be named: nothing goes, rather than rows without their files.
  const auto records = storedRecords();
  if (!records || !dbManager_.deleteAllAtTable(kTable)) return false;
  for (const auto& record : *records) {
    cancelTaskOf(*record);
    removeFileOf(*record);
  }
  return true;
}

void YQOfflineManager::cancelTaskOf(const YQOfflineModel& record) {
  if (!record.attach || record.attach->taskIdentifier < 0) return;
  if (auto task = heldTask(record.attach->taskIdentifier)) {
    // The task leaves the list before it is cancelled, so the queue cannot pick it up again.
    dropTask(task->taskIdentifier());
    task->cancel();
  }
}

std::vector<YQOfflineManager::RecordPtr> YQOfflineManager::objectsWithIndex(std::int64_t offset) {
  std::vector<RecordPtr> out;
  for (const auto& row :
       dbManager_.objectsAtTable(kTable, offset, kPageSize).valueOrEvenIfUnknown({})) {
    // Rows that do not decode as a record are left out, and a failed read gives an empty list, so
    // a short page does not prove that the table ends there.
    if (auto record = row.record<YQOfflineModel>()) out.push_back(record);
  }
  return out;
}

std::vector<YQOfflineManager::RecordPtr> YQOfflineManager::allObjects() {
  // A failed read looks like an empty table here, which suits listing. Code that deletes uses
  // storedRecords, where the two differ.
  return storedRecords().value_or(std::vector<RecordPtr>{});
}

std::optional<std::vector<YQOfflineManager::RecordPtr>> YQOfflineManager::storedRecords() {
  const auto rows = dbManager_.objectsAtTable(kTable);
  // Nothing means the table could not be read; an empty vector means it was read and gave no
  // records.
  if (rows.isUnknown()) return std::nullopt;
  std::vector<RecordPtr> out;
  for (const auto& row : rows.valueOrEvenIfUnknown({})) {
    if (auto record = row.record<YQOfflineModel>()) out.push_back(record);
  }
  return out;
}

// ---- Downloads

void YQOfflineManager::beginNextDownloadQueue() {
  platform::DownloadTaskPtr first;
  {
    std::lock_guard lock(mutex_);
    // A transfer already held goes before any new one, the oldest first, and each call starts one
    // transfer at most.
    if (!downloadTasks_.empty()) first = downloadTasks_.front();
  }
  if (first) {
    if (auto record = offlineModelForDownloadTask(first->taskIdentifier())) {
      changeStoredRecord(*record->offline_key, [](YQOfflineModel& stored) {
        stored.attach->offlineState = YQAttachmentModel::Downloading;
      });
    }
    // Resuming happens outside the lock, and also when no record was found for the task.
    first->resume();
    return;
  }
  for (const auto& record : allObjects()) {
    // Running transfers store 99 at most, so everything but a complete file qualifies, and a
    // missing percentage counts as 0. The first such row in table order is taken whatever its
    // state, paused ones included.
    if (record->attach && record->offline_key && record->attach->precent.value_or(0) <= 99) {
      // This marks only the object just read. The row is written when the download really begins,
      // so refusing the cellular alert leaves the stored state as it was.
      record->attach->offlineState = YQAttachmentModel::Downloading;
      isNetworkCanBeDownLoadForOfflineModel(record);
      return;
    }
  }
}

void YQOfflineManager::isNetworkCanBeDownLoadForOfflineModel(const RecordPtr& record) {
  if (!record) return;
  // Every state other than WiFi leads to the question, so nothing starts on another connection
  // without the user's consent.
  if (YQNetMonitor::manager().isReachableViaWiFi()) {
    beginDownLoadForOfflineModel(record);
    return;
  }
  presentCellularAlert(record);
}

void YQOfflineManager::presentCellularAlert(const RecordPtr& record) {
  auto root = YQTool::keyRootViewController();
  // With no controller to present on, the question cannot be asked and the download does not
  // start.
  if (!root) return;
  auto alert = platform::AlertController::make("你不是WiFi网络，是否要继续下载？", std::nullopt);
  alert->addAction(platform::AlertAction::make("取消", platform::AlertActionStyle::Cancel));
  // The alert keeps the record alive but not the manager. By the time of the answer the row may
  // have been deleted or completed, which beginDownLoadForOfflineModel checks again.
  std::weak_ptr<YQOfflineManager> weak = weak_from_this();
  alert->addAction(platform::AlertAction::make("下载", platform::AlertActionStyle::Default,
                                               [weak, record](platform::AlertAction&) {
                                                 if (auto self = weak.lock())
                                                   self->beginDownLoadForOfflineModel(record);
                                               }));
  root->present(alert, true);
}

void YQOfflineManager::beginDownLoadForOfflineModel(const RecordPtr& record) {
  if (!record || !record->offline_key) return;
  auto session = backgroundSession();
  if (!session) return;
  // The stored record is the truth: a record deleted meanwhile or already complete is not
  // fetched again.
  auto stored = storedRecord(*record->offline_key);
  if (!stored || !stored->attach || stored->attach->isFinished()) return;

  // A suspended transfer is still held, so starting its record again continues the same task. A
  // stored -1, or the identifier of a task not held here, leads to a new one.
  auto task = heldTask(stored->attach->taskIdentifier);
  const bool newTask = !task;
  if (!task) {
    if (stored->attach->resumeData) {
      task = session->downloadTaskWithResumeData(*stored->attach->resumeData);
    }
    // The plain request is used when there are no resume data or when they gave no task, so
    // unusable data cost a fresh start rather than the download.
    if (!task && stored->attach->remoteURL && !stored->attach->remoteURL->empty()) {
      platform::HttpRequest request(*stored->attach->remoteURL);
      request.cachePolicy = platform::CachePolicy::UseProtocolCachePolicy;
      request.timeoutInterval = kRequestTimeout;
      task = session->downloadTask(request);
    }
    if (!task) return;
    std::lock_guard lock(mutex_);
    // New tasks go to the end; beginNextDownloadQueue takes from the front.
    downloadTasks_.push_back(task);
  }
  {
    std::lock_guard lock(mutex_);
    // The key here and the identifier in the row are both written before the task resumes. Its
    // first event needs the two to agree, or offlineModelForDownloadTask would not find the
    // record.
    taskKeys_[task->taskIdentifier()] = *record->offline_key;
  }
  const auto identifier = static_cast<std::int64_t>(task->taskIdentifier());
  changeStoredRecord(*record->offline_key, [&](YQOfflineModel& changed) {
    changed.attach->taskIdentifier = identifier;
    changed.attach->offlineState = YQAttachmentModel::Downloading;
    // Resume data serve once: a new transfer owns the partial file (or they were unreadable).
    if (newTask) changed.attach->resumeData.reset();
  });
  // The change above went to a separately read record, so the caller's own object is brought into
  // line here.
  if (record->attach) {
    record->attach->taskIdentifier = identifier;
    record->attach->offlineState = YQAttachmentModel::Downloading;
  }
  task->resume();
  platform::NetworkActivity::setIndicatorVisible(true);
}

void YQOfflineManager::pauseAllDownloadExcept(const RecordPtr& record) {
  // The record to spare is recognised by its key, since the records read below are different
  // objects.
  const std::optional<std::string> keep =
      record ? record->offline_key : std::optional<std::string>();
  for (const auto& task : downloadTasks()) {
    auto found = offlineModelForDownloadTask(task->taskIdentifier());
    if (found && keep && found->offline_key == keep) continue;
    // A task without a record is suspended too. Suspended tasks stay in the list, so a later start
    // finds and resumes them.
    task->suspend();
    if (found) {
      changeStoredRecord(*found->offline_key, [](YQOfflineModel& stored) {
        stored.attach->offlineState = YQAttachmentModel::Paused;
      });
    }
  }
}

// ---- Session events

void YQOfflineManager::didWriteData(const platform::DownloadTaskPtr& task, std::int64_t written,
                                    std::int64_t expected) {
  // Without a known length there is no percentage to tell.
  if (expected <= 0) return;
  // 50 of 200 bytes give 25; 200 of 200 give 100, which the clamp below holds at 99.
  const double ratio = static_cast<double>(written) / static_cast<double>(expected) * 100.0;
  // 100 means the file is in place; that is the finish's to say.
  const auto precent =
      std::clamp<std::int64_t>(platform::Numbers::clampedWhole<std::int64_t>(ratio), 0, 99);
  const unsigned long identifier = task->taskIdentifier();
  std::weak_ptr<YQOfflineManager> weak = weak_from_this();
  // The event carries only plain values to the main queue and looks the record up there, so it
  // sees changes made while the block was waiting.
  MainQueue::shared().async([weak, identifier, precent] {
    auto self = weak.lock();
    if (!self) return;
    auto record = self->offlineModelForDownloadTask(identifier);
    if (!record || record->attach->isFinished()) return;
    // Only the percentage changes: a pause stored meanwhile stays.
    self->changeStoredRecord(*record->offline_key, [precent](YQOfflineModel& stored) {
      stored.attach->precent = precent;
    });
    if (YQGlobalConfig::isEnableDebug()) {
      platform::Log::debug("precent = " + std::to_string(precent));
    }
  });
}

void YQOfflineManager::didFinishDownloading(const platform::DownloadTaskPtr& task,
                                            const fs::path& location) {
  const unsigned long identifier = task->taskIdentifier();
  auto record = offlineModelForDownloadTask(identifier);
  // A transfer whose record is gone, or now names another task, is ignored and its file is not
  // kept.
  if (!record) return;
  std::weak_ptr<YQOfflineManager> weak = weak_from_this();
  // The blocks below address the row by key: by the time they run, the identifier stored in it may
  // have changed.
  const std::string key = *record->offline_key;

  // An error page is no media file.
  const auto response = task->response();
  // A missing response counts as status 0 and so fails the check, just as a 404 does.
  const int status = response ? response->statusCode : 0;
  if (status < 200 || status >= 300) {
    MainQueue::shared().async([weak, identifier, key] {
      auto self = weak.lock();
      if (!self) return;
      self->dropTask(identifier);
      // The queue is not started again here: it takes the first unfinished row, which could be
      // this very one, and the same failing address would be fetched over and over.
      self->changeStoredRecord(key, backToWaiting);
      YQTool::showMessage("资源下载失败");
    });
    return;
  }

  // The file goes before this call returns.
  const fs::path target = currentLocalFile(*record);
  std::error_code ec;
  fs::remove(target, ec);
  ec.clear();
  // The copy is made here and only its outcome goes to the main queue, so a large file does not
  // hold up the interface there.
  const bool copied = fs::copy_file(location, target, ec) && !ec;
  const std::string copyError = ec.message();
  MainQueue::shared().async([weak, identifier, key, target, copied, copyError] {
    auto self = weak.lock();
    if (!self) return;
    self->dropTask(identifier);
    if (!copied) {
      self->changeStoredRecord(key, backToWaiting);
      YQTool::showMessage("资源保存失败");
      if (YQGlobalConfig::isEnableDebug()) platform::Log::debug("error = " + copyError);
      return;
    }
    // Path, progress, state and identifier change in a single write, so a row never says 100 while
    // it still names the transfer.
    auto saved = self->changeStoredRecord(key, [&](YQOfflineModel& stored) {
      stored.attach->localURL = target.string();
      stored.attach->precent = 100;
      stored.attach->offlineState = finishedState(stored);
      stored.attach->taskIdentifier = -1;
      stored.attach->resumeData.reset();
    });
    if (!saved) {
      // Deleted while it downloaded: the file belongs to no one.
      std::error_code removeError;
      fs::remove(target, removeError);
      return;
    }
    MainQueue::shared().after(kNextDownloadDelay, [weak] {
      // The manager may be gone when the delay is over, so it is locked again instead of being
      // kept alive by the timer.
      if (auto later = weak.lock()) later->beginNextDownloadQueue();
    });
  });
}

void YQOfflineManager::didComplete(const platform::HttpTaskPtr& task,
                                   const std::optional<platform::Error>& error) {
  const unsigned long identifier = task->taskIdentifier();
  std::weak_ptr<YQOfflineManager> weak = weak_from_this();
  MainQueue::shared().async([weak, identifier, error] {
    auto self = weak.lock();
    if (!self) return;
    // Every ended transfer turns the indicator off, whether it failed or not;
    // beginDownLoadForOfflineModel turns it on again for the next.
    platform::NetworkActivity::setIndicatorVisible(false);
    // Without an error there is nothing more to do, as didFinishDownloading has settled the
    // record.
    if (!error) return;
    // An ended transfer is not held: the record can be started again from the list.
    self->dropTask(identifier);
    auto record = self->offlineModelForDownloadTask(identifier);
    const auto resumeData = error->resumeData();
    if (record) {
      self->changeStoredRecord(*record->offline_key, [&](YQOfflineModel& stored) {
        // With -1 stored, the next start makes a new task instead of looking for the ended one.
        stored.attach->taskIdentifier = -1;
        if (resumeData) {
          // These data are what beginDownLoadForOfflineModel tries first. The percentage stays in
          // both cases, so the list goes on showing how far the transfer had got.
          stored.attach->resumeData = resumeData;
          stored.attach->offlineState = YQAttachmentModel::Paused;
        } else {
          stored.attach->offlineState = YQAttachmentModel::Waiting;
        }
      });
    }
    // The message is kept for real failures: a cancelled transfer was ended on purpose, and one
    // with resume data merely shows as paused.
    if (!resumeData && !error->isNet(platform::Error::kCancelled)) {
      YQTool::showMessage("资源下载失败");
    }
  });
}

void YQOfflineManager::didFinishEventsForBackgroundSession() {
  std::weak_ptr<YQOfflineManager> weak = weak_from_this();
  MainQueue::shared().async([weak] {
    auto self = weak.lock();
    if (!self) return;
    CompletionHandlerSource source;
    {
      std::lock_guard lock(self->mutex_);
      // The source is copied under the lock and called after it, so it may itself call into the
      // manager without meeting a held mutex.
      source = self->completionHandlerSource_;
    }
    if (!source) return;
    // The source is asked only now, when the events are done, and may return an empty handler,
    // which is skipped.
    if (auto handler = source()) handler();
  });
}
