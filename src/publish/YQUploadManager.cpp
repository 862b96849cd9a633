#include "publish/YQUploadManager.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>

#include "foundation/YQDBManager.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQNetMonitor.h"
#include "foundation/YQPixelImage.h"
#include "foundation/YQTool.h"
#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/TemporaryFiles.h"
#include "platform/base/UserDefaults.h"
#include "platform/net/Error.h"
#include "platform/net/ObjectStorageClient.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "publish/YQAliyunViewModel.h"
#include "publish/YQUploadTaskExport.h"
#include "records/YQContentDetailModel.h"
#include "service/YQContentApi.h"
#include "service/YQPublishedRecordMatch.h"

using platform::MainQueue;

namespace {
std::shared_ptr<YQUploadManager>& instance() {
  static std::shared_ptr<YQUploadManager> shared;
  return shared;
}

// A refusal that another try would meet again (the upload is unknown, or not the user's).
bool isFinalRefusal(const platform::Error& error) {
  return error.domain() == platform::ObjectStorageClient::kErrorDomain && error.code() >= 400 &&
         error.code() < 500;
}

bool isAudio(const YQUploadTask& task) {
  return task.objectType == std::optional<std::string>("0");
}

// The recorded video and cover a task kept at the press, for an export still to come.
void removeKeptFiles(const YQUploadTask& task) {
  std::error_code ignored;
  std::filesystem::remove(task.recordedFileURL(), ignored);
  std::filesystem::remove(task.coverFileURL(), ignored);
}

// A hard link costs nothing; another file system gets a copy.
bool keepCopy(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  std::filesystem::remove(to, error);
  std::filesystem::create_hard_link(from, to, error);
  if (!error) return true;
  return std::filesystem::copy_file(from, to, error) && !error;
}

bool writeBytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}
}  // namespace

YQUploadManager& YQUploadManager::manager() {
  if (!instance()) instance() = std::make_shared<YQUploadManager>();
  return *instance();
}

void YQUploadManager::resetForTesting() {
  auto old = std::move(instance());
  instance().reset();
  if (!old) return;
  old->stopUpload();
  old->dropStrip();
}

std::string YQUploadManager::tableName(const std::string& userId) {
  return "YQUploadManager" + userId;
}

YQUploadManager::YQUploadManager() : userId_(YQGlobalConfig::userId()) {
  platform::NotificationCenter::defaultCenter().addObserver(
      YQGlobalConfig::kSignInNotification, this,
      [this](const platform::Notification&) { userDidChange(); });
  holdStoredFiles();
}

YQUploadManager::~YQUploadManager() {
  platform::NotificationCenter::defaultCenter().removeObserversOf(this);
  stopUpload();
  for (const auto& held : heldFiles_) {
    for (const auto& file : held.second) platform::TemporaryFiles::shared().release(file);
  }
}

void YQUploadManager::holdStoredFiles() {
  auto& store = YQDBManager::manager();
  std::set<std::filesystem::path> named;
  for (const auto& table : store.tablesNamedFrom(tableName(""))) {
    for (const auto& object : store.objectsAtTable(table)) {
      auto task = object.record<YQUploadTask>();
      if (!task) continue;
      holdFile(task);
      if (task->needsExport()) {
        named.insert(task->recordedFileURL());
        named.insert(task->coverFileURL());
      }
    }
  }
  // The program ended after a task's row was moved past its export and before its kept files
  // went: nothing names them any more.
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(platform::Folders::temporary(), error)) {
    const auto name = entry.path().filename().string();
    const bool kept = name.ends_with("-cover.png") || name.find("-recorded.") != std::string::npos;
    if (!kept || named.count(entry.path())) continue;
    std::error_code ignored;
    std::filesystem::remove(entry.path(), ignored);
  }
}

std::optional<std::string> YQUploadManager::currentTable() const {
  return userId_ ? std::optional<std::string>(tableName(*userId_)) : std::nullopt;
}

void YQUploadManager::holdFile(const YQUploadTaskPtr& task) {
  if (task->fileName().empty() || heldFiles_.count(task->fileName())) return;
  const auto files = task->files();
  heldFiles_.emplace(task->fileName(), files);
  for (const auto& file : files) platform::TemporaryFiles::shared().hold(file);
}

void YQUploadManager::releaseFile(const YQUploadTaskPtr& task) {
  const auto held = heldFiles_.find(task->fileName());
  if (held == heldFiles_.end()) return;
  for (const auto& file : held->second) platform::TemporaryFiles::shared().release(file);
  heldFiles_.erase(held);
}

// ---- The queue

bool YQUploadManager::advance(const YQUploadTaskPtr& task, Stage stage,
                              const std::optional<std::string>& table) {
  std::lock_guard lock(*taskMutex_);
  task->stage = stage;
  if (!table) return false;
  auto& store = YQDBManager::manager();
  if (store.updateObject(task, task->fileName(), *table) &&
      !store.objectForKey(task->fileName(), *table).empty()) {
    return true;
  }
  if (store.insertObject(task, task->fileName(), *table)) return true;
  platform::Log::error("cannot store upload task " + task->fileName() + " at " +
                       YQUploadTask::stageName(stage));
  return false;
}

bool YQUploadManager::keepTaskAtPress(const YQUploadTaskPtr& task,
                                      const std::filesystem::path& recorded,
                                      const std::shared_ptr<YQPixelImage>& cover) {
  if (!task || !userId_ || task->fileName().empty() || !cover) return false;
  task->stage = Stage::Kept;
  if (!keepCopy(recorded, task->recordedFileURL()) ||
      !writeBytes(task->coverFileURL(), cover->pngData()) ||
      !advance(task, Stage::Kept, currentTable())) {
    platform::Log::error("cannot keep the record of " + task->fileName() + " at the press");
    removeKeptFiles(*task);
    return false;
  }
  atPress_.insert(task->fileName());
  holdFile(task);
  return true;
}

void YQUploadManager::taskCleared(const YQUploadTaskPtr& task) {
  if (!task || !atPress_.count(task->fileName())) return;
  advance(task, Stage::Cleared, currentTable());
}

void YQUploadManager::dropTaskAtPress(const YQUploadTaskPtr& task) {
  if (!task || !atPress_.erase(task->fileName())) return;
  if (userId_) YQDBManager::manager().deleteObjectForKey(task->fileName(), tableName(*userId_));
  releaseFile(task);
  removeKeptFiles(*task);
}

void YQUploadManager::addUploadTask(const YQUploadTaskPtr& task) {
  if (!task) return;
  // The stored tasks come first, so that a task added before the queue was used goes behind.
  loadTasksIfNeeded();
  const bool keptAtPress = atPress_.erase(task->fileName()) > 0;
  uploadTasks_.push_back(task);
  // Exported with its cover up: the row says so before the kept copy and cover go.
  advance(task, Stage::Exported, currentTable());
  releaseFile(task);
  holdFile(task);
  if (keptAtPress) removeKeptFiles(*task);
  startTask();
}

void YQUploadManager::startUploadTask() { startTask(); }

void YQUploadManager::loadStoredTasks() { loadTasksIfNeeded(); }

void YQUploadManager::loadTasksIfNeeded() {
  if (loaded_) return;
  loaded_ = true;
  uploadTasks_.clear();
  if (!userId_) return;
  for (const auto& object : YQDBManager::manager().objectsAtTable(tableName(*userId_))) {
    auto task = object.record<YQUploadTask>();
    // A task kept at a press that is still running belongs to that press.
    if (!task || atPress_.count(task->fileName())) continue;
    if (task->stage == Stage::Dropped) {
      abortUpload(task, currentTable());
      continue;
    }
    uploadTasks_.push_back(task);
    holdFile(task);
  }
}

YQUploadTaskPtr YQUploadManager::nextTask() const {
  for (const auto& task : uploadTasks_) {
    const auto& name = task->fileName();
    if (!atPress_.count(name) && !callsOnTheirWay_.count(name) && !setAside_.count(name)) {
      return task;
    }
  }
  return nullptr;
}

void YQUploadManager::setAside(const YQUploadTaskPtr& task) {
  setAside_.insert(task->fileName());
  if (currentTask_ != task) return;
  currentTask_.reset();
  aliyunModel_.reset();
  export_.reset();
  startTask();
}

void YQUploadManager::startTask() {
  loadTasksIfNeeded();
  if (currentTask_ || terminating_) return;
  auto task = nextTask();
  if (!task) {
    dropStrip();
    return;
  }
  currentTask_ = task;
  {
    std::lock_guard lock(*taskMutex_);
    currentTaskProgress_ = task->taskProgress;
    reportedProgress_ = task->taskProgress;
  }
  std::error_code error;
  switch (task->stage) {
    case Stage::Kept:
    case Stage::Cleared:
      if (!std::filesystem::exists(task->recordedFileURL(), error) ||
          !std::filesystem::exists(task->coverFileURL(), error)) {
        reportMissing(task);
      } else if (task->stage == Stage::Kept) {
        askCredentials(task);
      } else {
        exportTask(task);
      }
      return;
    case Stage::Exported:
    case Stage::PartsStored:
      if (!std::filesystem::exists(task->fileURL(), error)) {
        reportMissing(task);
      } else {
        uploadTask(task);
      }
      return;
    case Stage::Uploaded:
      // Its publishing was refused for want of a token: the video is in storage already.
      publish(task);
      return;
    case Stage::PublishSent:
      settlePublishSent(task);
      return;
    case Stage::FileGone:
      reportMissing(task);
      return;
    case Stage::Dropped:
      // Never queued: its abort runs beside the queue.
      return;
  }
}

void YQUploadManager::reportMissing(const YQUploadTaskPtr& task) {
  platform::Log::error("the video of upload task " + task->fileName() + " is gone");
  const auto table = currentTable();
  if (task->stage != Stage::FileGone) advance(task, Stage::FileGone, table);
  // Told once a run; the user may drop it, else it is asked about again at the next start.
  setAside_.insert(task->fileName());
  auto screen = YQTool::keyRootViewController();
  while (screen && screen->presentedViewController()) screen = screen->presentedViewController();
  const std::string message = "找不到待上传的视频文件，无法上传";
  if (screen) {
    std::weak_ptr<YQUploadManager> weak = weak_from_this();
    const std::string name = task->fileName();
    auto alert = platform::AlertController::make(message, "这条记录已无法发表，可以删除它");
    alert->addAction(platform::AlertAction::make("删除", platform::AlertActionStyle::Destructive,
                                                 [weak, name, table](auto&) {
                                                   if (auto self = weak.lock())
                                                     self->dropGoneTask(name, table);
                                                 }));
    alert->addAction(platform::AlertAction::make("保留", platform::AlertActionStyle::Cancel));
    screen->present(alert, true);
  } else {
    YQTool::showMessage(message);
  }
  if (currentTask_ == task) setAside(task);
}

void YQUploadManager::dropGoneTask(const std::string& fileName,
                                   const std::optional<std::string>& table) {
  std::erase_if(uploadTasks_, [&](const auto& queued) { return queued->fileName() == fileName; });
  if (!table) return;
  // The stored row is the task as it stands, whatever the queue in memory holds now.
  YQUploadTaskPtr task;
  for (const auto& object : YQDBManager::manager().objectForKey(fileName, *table)) {
    task = object.record<YQUploadTask>();
  }
  if (!task) return;
  endRow(task, table);
  releaseFile(task);
  removeKeptFiles(*task);
}

void YQUploadManager::endRow(const YQUploadTaskPtr& task, const std::optional<std::string>& table) {
  bool unfinished = false;
  {
    std::lock_guard lock(*taskMutex_);
    unfinished = task->uploadId && task->objectKey &&
                 (task->stage == Stage::PartsStored || task->stage == Stage::FileGone);
  }
  if (unfinished && advance(task, Stage::Dropped, table)) {
    abortUpload(task, table);
    return;
  }
  if (table) YQDBManager::manager().deleteObjectForKey(task->fileName(), *table);
}

void YQUploadManager::abortUpload(const YQUploadTaskPtr& task,
                                  const std::optional<std::string>& table) {
  const std::string name = task->fileName();
  if (aborts_.count(name)) return;
  std::optional<std::string> uploadId, objectKey;
  {
    std::lock_guard lock(*taskMutex_);
    uploadId = task->uploadId;
    objectKey = task->objectKey;
  }
  if (!uploadId || !objectKey) {
    if (table) YQDBManager::manager().deleteObjectForKey(name, *table);
    return;
  }
  auto model = YQAliyunViewModel::initWithFileUrl(task->fileURL());
  model->setObjectType(task->objectType);
  aborts_[name] = model;
  std::weak_ptr<YQUploadManager> weak = weak_from_this();
  auto ended = [weak, name, table](std::optional<platform::Error> error) {
    auto self = weak.lock();
    if (!self) return;
    self->aborts_.erase(name);
    // No answer, or the storage failed on its side: the row stays dropped, for the next start.
    if (error && !isFinalRefusal(*error)) {
      platform::Log::info("the upload of dropped " + name +
                          " is not aborted yet: " + error->text());
      return;
    }
    if (error) platform::Log::info("the upload of dropped " + name + ": " + error->text());
    if (table) YQDBManager::manager().deleteObjectForKey(name, *table);
  };
  model->fetchBaseInfoWithFetchResult(
      [weak, name, uploadId = *uploadId, objectKey = *objectKey, ended](bool ready) {
        auto self = weak.lock();
        if (!self) return;
        const auto found = self->aborts_.find(name);
        if (found == self->aborts_.end()) return;
        if (!ready) {
          self->aborts_.erase(found);
          return;
        }
        found->second->abortMultipartUpload(uploadId, objectKey, ended);
      });
}

void YQUploadManager::fetchStorageSettings(const YQUploadTaskPtr& task,
                                           const std::filesystem::path& file,
                                           StorageSettingsAnswer answered) {
  auto model = YQAliyunViewModel::initWithFileUrl(file);
  model->setObjectType(task->objectType);
  aliyunModel_ = model;
  std::weak_ptr<YQUploadManager> weak = weak_from_this();
  std::weak_ptr<YQAliyunViewModel> weakModel = model;
  model->fetchBaseInfoWithFetchResult([weak, weakModel, answered](bool ready) {
    auto self = weak.lock();
    auto model = weakModel.lock();
    if (!self || !model || self->aliyunModel_ != model) return;
    // Refused: the task stays current (and stored) until the user changes or the next start.
    if (!ready) YQTool::showMessage("初始化云服务失败");
    answered(*self, ready, model);
  });
}

void YQUploadManager::askCredentials(const YQUploadTaskPtr& task) {
  fetchStorageSettings(task, task->recordedFileURL(),
                       [task](YQUploadManager& self, bool ready, const auto&) {
                         self.aliyunModel_.reset();
                         if (ready) self.askNetwork(task);
                       });
}

void YQUploadManager::askNetwork(const YQUploadTaskPtr& task) {
  const auto table = currentTable();
  std::weak_ptr<YQUploadManager> weak = weak_from_this();
  auto agreed = [weak, task, table] {
    auto self = weak.lock();
    if (!self || self->currentTask_ != task) return;
    if (!self->advance(task, Stage::Cleared, table)) {
      self->setAside(task);
      return;
    }
    self->exportTask(task);
  };
  if (YQNetMonitor::manager().isReachableViaWiFi()) {
    agreed();
    return;
  }
  auto screen = YQTool::keyRootViewController();
  while (screen && screen->presentedViewController()) screen = screen->presentedViewController();
  if (!screen) {
    setAside(task);
    return;
  }
  // Off Wi-Fi the user decides, as at the press; "取消" leaves it for the next start.
  auto alert =
      platform::AlertController::make("将要上传视频文件", "您当前不是WIFI网络，是否继续上传？");
  alert->addAction(platform::AlertAction::make("继续", platform::AlertActionStyle::Default,
                                               [agreed](auto&) { agreed(); }));
  alert->addAction(
      platform::AlertAction::make("取消", platform::AlertActionStyle::Cancel, [weak, task](auto&) {
        auto self = weak.lock();
        if (self && self->currentTask_ == task) self->setAside(task);
      }));
  screen->present(alert, true);
}

void YQUploadManager::exportTask(const YQUploadTaskPtr& task) {
  const std::optional<std::string> table = currentTable();
  std::weak_ptr<YQUploadManager> weak = weak_from_this();
  export_ =
      YQUploadTaskExport::start(task, [weak, task, table](YQUploadTaskExport::Outcome outcome) {
        auto self = weak.lock();
        if (!self || self->currentTask_ != task) return;
        self->export_.reset();
        using Outcome = YQUploadTaskExport::Outcome;
        switch (outcome) {
          case Outcome::Ready:
            // From here on an ordinary task: the row says so before the kept files go.
            if (!self->advance(task, Stage::Exported, table)) {
              self->setAside(task);
              return;
            }
            self->releaseFile(task);
            removeKeptFiles(*task);
            self->holdFile(task);
            self->uploadTask(task);
            return;
          case Outcome::FileMissing:
            self->reportMissing(task);
            return;
          case Outcome::ExportFailed:
            YQTool::showMessage("视频压缩失败，请重新发表");
            self->endTask(task, table);
            removeKeptFiles(*task);
            return;
          case Outcome::CoverRefused:
            // Worth trying later (the network); the next task goes on meanwhile.
            YQTool::showMessage("视频上传失败，请检查网络");
            self->setAside(task);
            return;
        }
      });
}

void YQUploadManager::uploadTask(const YQUploadTaskPtr& task) {
  fetchStorageSettings(task, task->fileURL(),
                       [task](YQUploadManager& self, bool ready, const auto& model) {
                         if (ready) self.startUpload(task, model);
                       });
}

void YQUploadManager::startUpload(const YQUploadTaskPtr& task,
                                  const std::shared_ptr<YQAliyunViewModel>& model) {
  // The row goes to the table of the user the task belongs to, whoever is signed in later.
  const std::optional<std::string> table = currentTable();
  std::weak_ptr<YQUploadManager> weak = weak_from_this();
  std::weak_ptr<YQAliyunViewModel> weakModel = model;
  auto taskMutex = taskMutex_;

  // Only rewritten, never inserted: a late report must not bring back an ended task's row.
  auto storeRow = [task, table] {
    if (table) YQDBManager::manager().updateObject(task, task->fileName(), *table);
  };
  model->multipartUploadInitSuccess = [task, taskMutex, storeRow](const std::string& uploadId,
                                                                  const std::string& key) {
    std::lock_guard lock(*taskMutex);
    task->uploadId = uploadId;
    task->objectKey = key;
    task->stage = Stage::PartsStored;
    storeRow();
  };
  model->multipartUploadPartSuccess = [weak, task, taskMutex,
                                       storeRow](const std::vector<YQOSSPartInfoPtr>& parts) {
    auto self = weak.lock();
    std::lock_guard lock(*taskMutex);
    task->partInfo = parts;
    if (self) task->taskProgress = self->reportedProgress_;
    storeRow();
  };
  model->loadingProgress = [weak, weakModel](double whole, double, double) {
    const auto percent = static_cast<std::int64_t>(std::floor(whole * 100));
    if (auto self = weak.lock()) self->reportedProgress_ = percent;
    MainQueue::shared().async([weak, weakModel, percent] {
      auto self = weak.lock();
      auto model = weakModel.lock();
      if (!self || !model || self->aliyunModel_ != model) return;
      self->currentTaskProgress_ = percent;
      self->renewTipText();
    });
  };
  std::optional<std::string> uploadId, objectKey;
  std::vector<YQOSSPartInfoPtr> parts;
  {
    std::lock_guard lock(*taskMutex_);
    uploadId = task->uploadId;
    objectKey = task->objectKey;
    parts = task->partInfo;
  }
  const bool resumed = uploadId && objectKey;
  model->failure = [weak, weakModel, task, table, resumed](const platform::Error& error) {
    auto self = weak.lock();
    auto model = weakModel.lock();
    if (!self || !model || self->aliyunModel_ != model) return;
    platform::Log::info("upload of " + task->fileName() + " failed: " + error.text());
    if (resumed && platform::ObjectStorageClient::isUnknownUpload(error)) {
      self->uploadAgain(task, table);
      return;
    }
    YQTool::showMessage("视频上传失败，请重新发表");
    self->endTask(task, table);
  };
  model->uploadSuccess = [weak, weakModel, task, table](const std::string& objectKey) {
    auto self = weak.lock();
    auto model = weakModel.lock();
    if (!self || !model || self->aliyunModel_ != model) return;
    {
      std::lock_guard lock(*self->taskMutex_);
      if (!task->detailModel) task->detailModel = std::make_shared<YQContentDetailModel>();
      task->objectKey = objectKey;
      task->detailModel->resource_path = objectKey;
      task->detailModel->video_url = objectKey;
    }
    // Stored uploaded: should publishing be refused, only publishing is left to do later.
    self->advance(task, Stage::Uploaded, table);
    self->publish(task);
  };

  if (resumed) {
    model->multipartUploadWithUploadID(*uploadId, *objectKey, parts);
  } else {
    model->multipartUpload();
  }
}

void YQUploadManager::uploadAgain(const YQUploadTaskPtr& task,
                                  const std::optional<std::string>& table) {
  platform::Log::info("the storage no longer knows the upload of " + task->fileName() +
                      "; it starts again");
  {
    std::lock_guard lock(*taskMutex_);
    task->uploadId.reset();
    task->objectKey.reset();
    task->partInfo.clear();
    task->taskProgress = 0;
    currentTaskProgress_ = 0;
    reportedProgress_ = 0;
  }
  aliyunModel_.reset();
  // Exported again before a new upload is asked for: a program ending meanwhile starts it then.
  if (!advance(task, Stage::Exported, table)) {
    setAside(task);
    return;
  }
  renewTipText();
  // Later, off the failing upload's report.
  std::weak_ptr<YQUploadManager> weak = weak_from_this();
  MainQueue::shared().async([weak, task] {
    auto self = weak.lock();
    if (self && self->currentTask_ == task && !self->aliyunModel_) self->uploadTask(task);
  });
}

void YQUploadManager::settlePublishSent(const YQUploadTaskPtr& task) {
  std::optional<std::string> objectKey;
  std::shared_ptr<YQContentDetailModel> record;
  {
    std::lock_guard lock(*taskMutex_);
    objectKey = task->objectKey;
    record = task->detailModel;
  }
  if (!objectKey || objectKey->empty() || !record) {
    publish(task);
    return;
  }
  const std::optional<std::string> table = currentTable();
  std::weak_ptr<YQUploadManager> weak = weak_from_this();
  callsOnTheirWay_.insert(task->fileName());
  timelineApi_ = std::make_shared<YQContentApi>();
  timelineApi_->findPublishedRecord(
      YQPublishedRecordMatch::ofRecord(*record),
      [weak, task, table](bool answered, std::optional<std::string> contentId) {
        auto self = weak.lock();
        if (!self) return;
        self->callsOnTheirWay_.erase(task->fileName());
        const bool current = self->currentTask_ == task;
        if (!answered) {
          platform::Log::info("cannot tell whether " + task->fileName() + " was published");
          self->setAside(task);
        } else if (contentId) {
          platform::Log::info(task->fileName() + " was published as " + *contentId);
          self->published(task, table);
        } else if (current) {
          self->publish(task);
        } else {
          // The user changed meanwhile: it stays stored as sent, for its user's next sign-in.
          self->startTask();
        }
      });
}

void YQUploadManager::publish(const YQUploadTaskPtr& task) {
  const std::optional<std::string> table = currentTable();
  // Written as sent before it goes: should no answer come, the service is asked first.
  if (!advance(task, Stage::PublishSent, table)) {
    setAside(task);
    return;
  }
  if (!contentApi_) contentApi_ = std::make_shared<YQContentApi>();
  std::weak_ptr<YQUploadManager> weak = weak_from_this();
  const std::string name = task->fileName();
  // Refused for want of a token: nothing was stored. The task keeps its row and file, uploaded,
  // and waits for the next sign-in (the service's refusal has already sent the user to sign in).
  auto tokenRefused = [weak, task, table, name] {
    platform::Log::info("publishing " + name + " waits for a sign-in");
    auto self = weak.lock();
    if (!self) return;
    self->callsOnTheirWay_.erase(name);
    self->advance(task, Stage::Uploaded, table);
    if (self->currentTask_ == task) self->waitForSignIn();
  };
  // No answer, or a 5xx: the service may hold the record or not. The task stays stored as sent
  // and is settled at a later try; the next task goes on.
  auto unanswered = [weak, task, name] {
    platform::Log::info("publishing " + name + " got no answer; it is settled later");
    YQTool::showMessage("网络异常，视频稍后会再次发表");
    auto self = weak.lock();
    if (!self) return;
    self->callsOnTheirWay_.erase(name);
    self->setAside(task);
  };
  auto refused = [weak, task, table, name](std::optional<std::string> message) {
    YQTool::showMessage(YQTool::isEmptyString(message) ? std::string("内容保存失败！") : *message);
    auto self = weak.lock();
    if (!self) return;
    self->callsOnTheirWay_.erase(name);
    self->endTask(task, table);
  };
  callsOnTheirWay_.insert(name);
  contentApi_->addConent(
      task->detailModel, task->isbn_id, task->imageIds,
      [weak, task, table, name](std::shared_ptr<YQContentDetailModel> answer) {
        auto self = weak.lock();
        if (self) self->callsOnTheirWay_.erase(name);
        if (answer && answer->content_id && !answer->content_id->empty()) {
          if (self) {
            self->published(task, table);
          } else {
            platform::NotificationCenter::defaultCenter().post(kNewContentNotification);
          }
          return;
        }
        YQTool::showMessage("内容保存失败！");
        if (self) self->endTask(task, table);
      },
      tokenRefused, unanswered, refused);
}

void YQUploadManager::published(const YQUploadTaskPtr& task,
                                const std::optional<std::string>& table) {
  const bool audio = isAudio(*task);
  platform::NotificationCenter::defaultCenter().post(kNewContentNotification);
  YQTool::showCompleteMessage("内容发布成功！", [audio] {
    if (audio) platform::UserDefaults::standard().setBool(kAudioNotPublishedKey, false);
  });
  endTask(task, table);
  if (currentTask_) renewTipText();
}

void YQUploadManager::endTask(const YQUploadTaskPtr& task,
                              const std::optional<std::string>& table) {
  // By name: the queue may have read the task's row again (a sign-in) while it was publishing.
  std::erase_if(uploadTasks_,
                [&](const auto& queued) { return queued->fileName() == task->fileName(); });
  endRow(task, table);
  releaseFile(task);
  setAside_.erase(task->fileName());
  if (currentTask_ == task) {
    currentTask_.reset();
    aliyunModel_.reset();
  }
  startTask();
}

void YQUploadManager::stopUpload() {
  if (aliyunModel_) aliyunModel_->multipartUploadCancel();
  aliyunModel_.reset();
  export_.reset();
  currentTask_.reset();
}

void YQUploadManager::applicationWillTerminate() {
  terminating_ = true;
  stopUpload();
  dropStrip();
}

void YQUploadManager::userDidSignOut() {
  userId_.reset();
  waitForSignIn();
}

void YQUploadManager::waitForSignIn() {
  // The stopped task's row keeps its last stored part; its file stays registered.
  stopUpload();
  uploadTasks_.clear();
  loaded_ = true;  // the table is read again at the sign-in
  awaitingSignIn_ = true;
  dropStrip();
}

void YQUploadManager::userDidChange() {
  const auto signedIn = YQGlobalConfig::userId();
  if (!awaitingSignIn_ && signedIn && userId_ && *signedIn == *userId_) return;
  awaitingSignIn_ = false;
  userId_ = signedIn;
  // The old user's task keeps its row and goes on when that user is back; what was set aside
  // is tried again.
  stopUpload();
  dropStrip();
  setAside_.clear();
  loaded_ = false;
  loadTasksIfNeeded();
  startTask();
}

std::vector<YQUploadTaskPtr> YQUploadManager::uploadTasks() {
  loadTasksIfNeeded();
  std::lock_guard lock(*taskMutex_);
  std::vector<YQUploadTaskPtr> copies;
  for (const auto& task : uploadTasks_) copies.push_back(task->copy());
  return copies;
}

YQUploadTaskPtr YQUploadManager::currentTask() {
  std::lock_guard lock(*taskMutex_);
  return currentTask_ ? currentTask_->copy() : nullptr;
}

// ---- The strip

void YQUploadManager::makeStrip() {
  if (window_) return;
  const double width = platform::Display::main().bounds().width();
  window_ =
      std::make_shared<platform::Window>(platform::Rect{0, -kStatusHeight, width, kStatusHeight});
  window_->setWindowLevel(platform::WindowLevel::Alert);
  window_->setBackgroundColor(platform::Color::black());
  tipLabel_ = std::make_shared<platform::Label>();
  tipLabel_->setFrame({0, 0, width, kStatusHeight});
  tipLabel_->setTextColor(platform::Color::white());
  tipLabel_->setFont(platform::Font::system(13));
  tipLabel_->setTextAlignment(platform::TextAlignment::Center);
  window_->addSubview(tipLabel_);
  renewTipText();
  // Shown, out of sight above the screen while the strip is slid out.
  window_->setHidden(false);
}

void YQUploadManager::dropStrip() {
  if (!window_) return;
  window_->setHidden(true);
  window_.reset();
  tipLabel_.reset();
}

void YQUploadManager::renewTipText() {
  if (!tipLabel_) return;
  tipLabel_->setText("视频上传中 " + std::to_string(currentTaskProgress_.load()) + "%");
}

void YQUploadManager::showTaskHud() {
  startTask();
  if (!currentTask_) return;
  makeStrip();
  auto strip = window_;
  const double width = platform::Display::main().bounds().width();
  strip->setFrame({0, -kStatusHeight, width, kStatusHeight});
  renewTipText();
  platform::View::animate(kSlideDuration, [strip] {
    auto frame = strip->frame();
    frame.origin.y = 0;
    strip->setFrame(frame);
  });
}

void YQUploadManager::hideTaskHud() {
  auto strip = window_;
  if (!strip) return;
  platform::View::animate(kSlideDuration, [strip] {
    auto frame = strip->frame();
    frame.origin.y = -kStatusHeight;
    strip->setFrame(frame);
  });
}
