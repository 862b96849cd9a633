#include "publish/YQUploadManager.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "foundation/YQDBManager.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQTool.h"
#include "platform/base/BackgroundPool.h"
#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/net/CallOutcome.h"
#include "platform/net/Error.h"
#include "platform/net/ObjectStorageClient.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ViewController.h"
#include "publish/YQAliyunViewModel.h"
#include "publish/YQRefusedPost.h"
#include "publish/YQUploadTaskExport.h"
#include "records/YQContentDetailModel.h"
#include "service/YQAccountOutbox.h"
#include "service/YQOutboxKinds.h"
#include "service/YQRequest.h"

using platform::MainQueue;

namespace {
std::shared_ptr<YQUploadManager>& instance() {
  static std::shared_ptr<YQUploadManager> shared;
  return shared;
}

using CallKind = platform::CallOutcome::Kind;

// The pauses before a task that could not go on is tried again in the same run.
constexpr double kFirstRetryPause = 30;
constexpr double kLongestRetryPause = 30 * 60;

// The pause before stored tasks that could not be read (the database busy) are read again.
constexpr double kStoredReadPause = 10;

bool isAudio(const YQUploadTask& task) {
  return task.objectType == std::optional<std::string>("0");
}

// Set by tests alone, while no read is on its way.
std::function<void()>& afterStoredRead() {
  static std::function<void()> hook;
  return hook;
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
  old->strip_.drop();
}

std::string YQUploadManager::tableName(const std::string& userId) {
  return "YQUploadManager" + userId;
}

void YQUploadManager::setAfterStoredReadForTesting(std::function<void()> hook) {
  afterStoredRead() = std::move(hook);
}

YQUploadManager::YQUploadManager() : userId_(YQGlobalConfig::userId()) {
  platform::NotificationCenter::defaultCenter().addObserver(
      YQGlobalConfig::kSignInNotification, this,
      [this](const platform::Notification&) { userDidChange(); });
  // No export of this queue runs yet: half-written ones are what an earlier run left.
  YQUploadTaskExport::removeLeftOvers(platform::Folders::temporary());
  storedHeld_ = files_.holdStored(tableName(""));
  if (!storedHeld_) readStoredLater();
}

void YQUploadManager::readStoredLater() {
  if (storedReadTimer_) return;
  platform::Log::info("the upload tasks cannot be read now; they are read again later");
  // Asked for while the queue is being made (no shared owner yet): the destructor ends the
  // timer, so it never outlives the queue.
  storedReadTimer_ = MainQueue::shared().after(kStoredReadPause, [this] {
    storedReadTimer_.reset();
    readStoredOffMainQueue();
  });
}

void YQUploadManager::readStoredOffMainQueue() {
  const bool readFiles = !storedHeld_;
  const auto table = userId_ && !loaded_ ? std::optional(tableName(*userId_)) : std::nullopt;
  auto stored = std::make_shared<std::optional<YQUploadFiles::StoredTasks>>();
  auto rows = std::make_shared<std::optional<YQDBManager::Rows>>();
  std::weak_ptr<YQUploadManager> weak = weak_from_this();
  platform::BackgroundPool::shared().run(
      [readFiles, table, stored, rows, hook = afterStoredRead()] {
        auto& store = YQDBManager::offMainQueue();
        if (readFiles) *stored = YQUploadFiles::readStored(store, tableName(""));
        if (table) *rows = store.objectsAtTable(*table);
        if (hook) hook();
      },
      [weak, table, stored, rows] {
        auto queue = weak.lock();
        if (!queue) return;
        if (*stored && !queue->storedHeld_) {
          if ((*stored)->isUnknown()) {
            queue->readStoredLater();
          } else {
            queue->files_.holdStored((*stored)->valueOrEvenIfUnknown({}));
            queue->storedHeld_ = true;
          }
        }
        // Read for the user still signed in, and not loaded meanwhile.
        if (*rows && !queue->loaded_ && queue->userId_ && table == tableName(*queue->userId_)) {
          queue->loadTasksFrom(**rows);
        }
        queue->startTask();
      });
}

YQUploadManager::~YQUploadManager() {
  platform::NotificationCenter::defaultCenter().removeObserversOf(this);
  for (const auto& waiting : retryTimers_) {
    if (waiting.second) waiting.second->invalidate();
  }
  if (storedReadTimer_) storedReadTimer_->invalidate();
  stopUpload();
}

std::optional<std::string> YQUploadManager::currentTable() const {
  return userId_ ? std::optional<std::string>(tableName(*userId_)) : std::nullopt;
}

std::optional<std::string> YQUploadManager::tableOf(const YQUploadTask& task) const {
  if (task.userId) return tableName(*task.userId);
  return currentTable();
}

// ---- The queue

std::weak_ptr<YQUploadSteps> YQUploadManager::weakSteps() {
  // The steps are a private side of the queue: the same owner, seen as its steps.
  auto self = weak_from_this().lock();
  if (!self) return {};
  return std::shared_ptr<YQUploadSteps>(self, static_cast<YQUploadSteps*>(this));
}

std::shared_ptr<std::mutex> YQUploadManager::taskMutex() const { return taskMutex_; }

bool YQUploadManager::isCurrent(const YQUploadTaskPtr& task) const {
  return currentTask_ && currentTask_ == task;
}

void YQUploadManager::callOnItsWay(const std::string& fileName, bool onItsWay) {
  if (onItsWay) {
    callsOnTheirWay_.insert(fileName);
  } else {
    callsOnTheirWay_.erase(fileName);
  }
}

void YQUploadManager::showProgress(std::int64_t percent) {
  currentTaskProgress_ = percent;
  strip_.showProgress(currentTaskProgress_);
}

bool YQUploadManager::advance(const YQUploadTaskPtr& task, Stage stage) {
  const auto table = tableOf(*task);
  std::lock_guard lock(*taskMutex_);
  const Stage before = task->stage;
  task->stage = stage;
  auto& store = YQDBManager::manager();
  const bool updated = table && store.updateObject(task, task->fileName(), *table);
  const auto rows = updated ? store.objectForKey(task->fileName(), *table)
                            : YQDBManager::Rows::unknown("the row was not updated");
  if (rows.isFound()) return true;
  // Inserted only where the row is known to be missing: never a second row of the task.
  if (rows.isAbsent() && store.insertObject(task, task->fileName(), *table)) return true;
  // The step is done again from where the row may still be: acting on a stage the row does not
  // hold (a recording saved as refused) would be undone by the next start (the upload resumed).
  task->stage = before;
  if (table) {
    platform::Log::error("cannot store upload task " + task->fileName() + " at " +
                         YQUploadTask::stageName(stage));
  }
  return false;
}

// ---- The press's side

bool YQUploadManager::keepTaskAtPress(const YQUploadTaskPtr& task,
                                      const std::filesystem::path& recorded,
                                      const std::shared_ptr<YQPixelImage>& cover) {
  return press_.keep(task, recorded, cover);
}

bool YQUploadManager::keepCover(const YQUploadTaskPtr& task,
                                const std::shared_ptr<YQPixelImage>& cover) {
  return press_.keepCover(task, cover);
}

bool YQUploadManager::taskCleared(const YQUploadTaskPtr& task) { return press_.cleared(task); }

void YQUploadManager::dropTaskAtPress(const YQUploadTaskPtr& task) { press_.drop(task); }

bool YQUploadManager::addUploadTask(const YQUploadTaskPtr& task) {
  if (!task) return false;
  // The stored tasks come first, so that a task added before the queue was used goes behind.
  loadTasksIfNeeded();
  if (!task->userId) task->userId = YQGlobalConfig::userId();
  if (!press_.handOver(task)) return false;
  // Another account's task waits in its table for that account's sign-in.
  if (task->userId != userId_) return true;
  uploadTasks_.push_back(task);
  startTask();
  return true;
}

void YQUploadManager::startUploadTask() { startTask(); }

void YQUploadManager::loadStoredTasks() { loadTasksIfNeeded(); }

void YQUploadManager::loadTasksIfNeeded() {
  if (loaded_) return;
  if (!userId_) {
    loaded_ = true;
    uploadTasks_.clear();
    return;
  }
  loadTasksFrom(YQDBManager::manager().objectsAtTable(tableName(*userId_)));
}

void YQUploadManager::loadTasksFrom(const YQDBManager::Rows& rows) {
  loaded_ = true;
  uploadTasks_.clear();
  if (rows.isUnknown()) {
    // The table cannot be read now (another program holds the file): read again later.
    loaded_ = false;
    readStoredLater();
    return;
  }
  for (const auto& object : rows.valueOrEvenIfUnknown({})) {
    auto task = object.record<YQUploadTask>();
    // A task kept at a press that is still running belongs to that press.
    if (!task || press_.isAtPress(task->fileName())) continue;
    // Rows of earlier versions name no owner: the table's user is.
    if (!task->userId) task->userId = userId_;
    if (task->stage == Stage::Dropped) {
      abortUpload(task);
      continue;
    }
    uploadTasks_.push_back(task);
    files_.hold(*task);
  }
}

YQUploadTaskPtr YQUploadManager::nextTask() const {
  for (const auto& task : uploadTasks_) {
    const auto& name = task->fileName();
    if (!press_.isAtPress(name) && !callsOnTheirWay_.count(name) && !withTheOutbox_.count(name) &&
        !setAside_.count(name)) {
      return task;
    }
  }
  return nullptr;
}

void YQUploadManager::setAside(const YQUploadTaskPtr& task) {
  setAside_.insert(task->fileName());
  if (currentTask_ != task) return;
  currentTask_.reset();
  press_.leave();
  startTask();
}

void YQUploadManager::postpone(const YQUploadTaskPtr& task) {
  const std::string name = task->fileName();
  platform::Log::info("upload task " + name + " cannot go on now; it is tried again later");
  retryAfterPause(name, [](YQUploadManager& self, const std::string& name) {
    if (self.setAside_.erase(name)) self.startTask();
  });
  setAside(task);
}

void YQUploadManager::retryAfterPause(
    const std::string& name, std::function<void(YQUploadManager&, const std::string&)> retry) {
  auto& pause = pauses_[name];
  pause = pause == 0 ? kFirstRetryPause : std::min(pause * 2, kLongestRetryPause);
  startRetryTimer(name, pause, [name, retry](YQUploadManager& self) { retry(self, name); });
}

void YQUploadManager::startRetryTimer(const std::string& name, double seconds,
                                      std::function<void(YQUploadManager&)> fired) {
  std::weak_ptr<YQUploadManager> weak = weak_from_this();
  if (auto earlier = retryTimers_[name]) earlier->invalidate();
  retryTimers_[name] = MainQueue::shared().after(seconds, [weak, name, fired] {
    auto self = weak.lock();
    if (!self) return;
    self->retryTimers_.erase(name);
    fired(*self);
  });
}

void YQUploadManager::startTask() {
  loadTasksIfNeeded();
  if (currentTask_ || terminating_) return;
  auto task = nextTask();
  if (!task) {
    strip_.drop();
    return;
  }
  currentTask_ = task;
  // Its end was decided already: only its row is left to end.
  if (const auto unended = unended_.find(task->fileName()); unended != unended_.end()) {
    auto afterEnd = std::move(unended->second);
    endTask(task, std::move(afterEnd));
    return;
  }
  {
    std::lock_guard lock(*taskMutex_);
    currentTaskProgress_ = task->taskProgress;
    press_.startsAt(task->taskProgress);
  }
  std::error_code error;
  switch (task->stage) {
    case Stage::Kept:
    case Stage::Cleared:
      // The recording is what counts: a missing cover is made again from it.
      if (!std::filesystem::exists(task->recordedFileURL(), error)) {
        reportMissing(task);
      } else if (task->stage == Stage::Kept) {
        press_.askCredentials(task);
      } else {
        press_.exportTask(task);
      }
      return;
    case Stage::Exported:
    case Stage::PartsStored:
      if (!std::filesystem::exists(task->fileURL(), error)) {
        reportMissing(task);
      } else {
        press_.uploadTask(task);
      }
      return;
    case Stage::Uploaded:
      // Its publishing was refused for want of a token: the video is in storage already.
      publish(task);
      return;
    case Stage::PublishSent:
    case Stage::Checking:
      confirmPublish(task);
      return;
    case Stage::FileGone:
      resumeFoundTask(task);
      return;
    case Stage::Refused:
      saveRefusedRecording(task);
      return;
    case Stage::Dropped:
      // Never queued: its abort runs beside the queue.
      return;
  }
}

void YQUploadManager::resumeFoundTask(const YQUploadTaskPtr& task) {
  // Told gone earlier; what it needs may be back (a cover alone missing is made again).
  std::error_code error;
  std::optional<Stage> stage;
  if (std::filesystem::exists(task->recordedFileURL(), error)) {
    stage = Stage::Kept;
  } else if (std::filesystem::exists(task->fileURL(), error)) {
    stage = task->uploadId ? Stage::PartsStored : Stage::Exported;
  }
  if (!stage) {
    reportMissing(task);
    return;
  }
  if (!advance(task, *stage)) {
    postpone(task);
    return;
  }
  currentTask_.reset();
  startTask();
}

void YQUploadManager::reportMissing(const YQUploadTaskPtr& task) {
  platform::Log::error("the video of upload task " + task->fileName() + " is gone");
  const auto table = tableOf(*task);
  if (task->stage != Stage::FileGone) advance(task, Stage::FileGone);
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
  const auto rows = YQDBManager::manager().objectForKey(fileName, *table);
  YQUploadTaskPtr task;
  switch (rows.state()) {
    case YQDBManager::Rows::State::Found:
      task = rows.value().front().record<YQUploadTask>();
      break;
    case YQDBManager::Rows::State::Absent:
      return;
    case YQDBManager::Rows::State::Unknown:
      break;
  }
  if (!task) {
    YQTool::showMessage(kNotDroppedMessage);
    return;
  }
  if (!task->userId) task->userId = userId_;
  if (!endRow(task)) {
    YQTool::showMessage(kNotDroppedMessage);
    return;
  }
  files_.release(*task);
  YQUploadFiles::removeKeptUnlessNamed(*task, tableOf(*task));
}

bool YQUploadManager::endRow(const YQUploadTaskPtr& task) {
  const auto table = tableOf(*task);
  bool unfinished = false;
  {
    std::lock_guard lock(*taskMutex_);
    // An upload the storage completed has no parts left to drop.
    const bool completed =
        task->objectKey && task->detailModel && task->detailModel->video_url == task->objectKey;
    unfinished = task->uploadId && task->objectKey && !completed;
  }
  if (unfinished) {
    // Without its row the storage's upload could never be aborted: the row stays meanwhile.
    if (!advance(task, Stage::Dropped)) return false;
    abortUpload(task);
    return true;
  }
  return table && YQDBManager::manager().deleteObjectForKey(task->fileName(), *table);
}

void YQUploadManager::abortUpload(const YQUploadTaskPtr& task) {
  const auto table = tableOf(*task);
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
  // Tried again after a pause in this run, and at the next start.
  auto later = [task](YQUploadManager& self) {
    self.retryAfterPause(task->fileName(), [task](YQUploadManager& self, const std::string&) {
      self.abortUpload(task);
    });
  };
  auto ended = [weak, name, table, later](std::optional<platform::Error> error) {
    auto self = weak.lock();
    if (!self) return;
    self->aborts_.erase(name);
    const auto outcome = error ? platform::CallOutcome::ofError(*error) : CallKind::Done;
    // Over already (aborted by an answer that was lost, completed, expired): nothing is left.
    const bool over = error && platform::ObjectStorageClient::isUnknownUpload(*error);
    if (!over && (outcome == CallKind::NotNow || outcome == CallKind::Unknown)) {
      platform::Log::info("the upload of dropped " + name +
                          " is not aborted yet: " + error->text());
      later(*self);
      return;
    }
    // Refused for what it names: no later abort can end it.
    if (error) platform::Log::info("the upload of dropped " + name + ": " + error->text());
    self->pauses_.erase(name);
    if (table) YQDBManager::manager().deleteObjectForKey(name, *table);
  };
  model->fetchBaseInfoWithFetchResult(
      [weak, name, uploadId = *uploadId, objectKey = *objectKey, ended, later](bool ready) {
        auto self = weak.lock();
        if (!self) return;
        const auto found = self->aborts_.find(name);
        if (found == self->aborts_.end()) return;
        if (!ready) {
          self->aborts_.erase(found);
          later(*self);
          return;
        }
        found->second->abortMultipartUpload(uploadId, objectKey, ended);
      });
}

void YQUploadManager::uploadFailed(const YQUploadTaskPtr& task, const platform::Error& error) {
  const auto outcome = platform::CallOutcome::ofError(error);
  platform::Log::info("upload of " + task->fileName() + " failed (" +
                      platform::CallOutcome::name(outcome) + "): " + error.text());
  switch (outcome) {
    case CallKind::Refused:
      refuse(task, YQRefusedPost::kUploadRefused);
      return;
    case CallKind::Unknown:
      askStorage(task, platform::ObjectStorageClient::isUnknownUpload(error));
      return;
    case CallKind::Done:
    case CallKind::NotNow:
      postpone(task);
      return;
  }
}

void YQUploadManager::askStorage(const YQUploadTaskPtr& task, bool uploadEnded) {
  std::optional<std::string> objectKey;
  {
    std::lock_guard lock(*taskMutex_);
    objectKey = task->objectKey;
  }
  auto model = press_.storageClient();
  // Never initiated as far as the row knows: nothing can be stored under its key.
  if (!objectKey || !model) {
    postpone(task);
    return;
  }
  std::error_code error;
  const auto size = static_cast<std::int64_t>(std::filesystem::file_size(task->fileURL(), error));
  std::weak_ptr<YQUploadManager> weak = weak_from_this();
  std::weak_ptr<YQAliyunViewModel> weakModel = model;
  const std::string key = *objectKey;
  model->headObject(key, [weak, weakModel, task, key, size, uploadEnded](const auto& answer) {
    auto self = weak.lock();
    auto model = weakModel.lock();
    if (!self || !model || self->press_.storageClient() != model) return;
    if (!answer.ok()) {
      // The question went unanswered too: asked again later, before anything is sent.
      self->postpone(task);
    } else if (answer.result->exists && answer.result->size == size) {
      platform::Log::info("the storage holds the whole upload of " + task->fileName());
      self->uploadCompleted(task, key);
    } else if (uploadEnded) {
      self->uploadAgain(task);
    } else {
      // The upload is still open at the storage: it goes on later after its stored parts.
      self->postpone(task);
    }
  });
}

void YQUploadManager::uploadCompleted(const YQUploadTaskPtr& task, const std::string& objectKey) {
  {
    std::lock_guard lock(*taskMutex_);
    if (!task->detailModel) task->detailModel = std::make_shared<YQContentDetailModel>();
    task->objectKey = objectKey;
    task->detailModel->resource_path = objectKey;
    task->detailModel->video_url = objectKey;
  }
  pauses_.erase(task->fileName());
  // Stored uploaded before the publish call: should publishing be refused, only publishing is
  // left to do later. Not stored, the step is done again later from the row's (the storage is
  // asked for the object then).
  if (!advance(task, Stage::Uploaded)) {
    postpone(task);
    return;
  }
  publish(task);
}

void YQUploadManager::uploadAgain(const YQUploadTaskPtr& task) {
  platform::Log::info("the storage no longer knows the upload of " + task->fileName() +
                      "; it starts again");
  {
    std::lock_guard lock(*taskMutex_);
    task->uploadId.reset();
    task->objectKey.reset();
    task->partInfo.clear();
    task->taskProgress = 0;
    currentTaskProgress_ = 0;
    press_.startsAt(0);
  }
  press_.leave();
  // Exported again before a new upload is asked for: a program ending meanwhile starts it then.
  if (!advance(task, Stage::Exported)) {
    postpone(task);
    return;
  }
  strip_.showProgress(currentTaskProgress_);
  // Later, off the failing upload's report.
  std::weak_ptr<YQUploadManager> weak = weak_from_this();
  MainQueue::shared().async([weak, task] {
    auto self = weak.lock();
    if (self && self->currentTask_ == task && !self->press_.storageClient()) {
      self->press_.uploadTask(task);
    }
  });
}

// ---- Publishing, through the account's outbox

std::shared_ptr<YQOutbox> YQUploadManager::outboxOf(const YQUploadTask& task) const {
  auto outbox = YQAccountOutbox::ofSignedInAccount();
  // Only the task's own account's session sends it or looks for it.
  if (!outbox || !task.userId || outbox->userId() != *task.userId) return nullptr;
  return outbox;
}

nlohmann::json YQUploadManager::publishFields(const YQUploadTask& task) const {
  std::lock_guard lock(*taskMutex_);
  nlohmann::json fields = {
      {"record", task.detailModel ? platform::Archiver::encode(task.detailModel) : nullptr},
      {"imageIds", task.imageIds},
      // The video's object key, its task's own: what tells this post from another of its text.
      {YQOutboxKinds::kMediaDigests, nlohmann::json::array({task.objectKey.value_or("")})},
      {YQOutboxKinds::kQuiet, true}};
  if (task.isbn_id) fields["isbn"] = *task.isbn_id;
  return fields;
}

void YQUploadManager::publish(const YQUploadTaskPtr& task) {
  auto outbox = outboxOf(*task);
  if (!outbox) {
    postpone(task);
    return;
  }
  // Until then the call may still reach the service: a later confirm counts its life from it.
  task->settleAfter = platform::Dates::now() + YQRequest::kCallLife;
  // Written as sent before it goes: should no answer come, the service is asked first.
  if (!advance(task, Stage::PublishSent)) {
    postpone(task);
    return;
  }
  withTheOutbox_.insert(task->fileName());
  outbox->send(YQOutboxKinds::kRecord, publishFields(*task), outboxReply(task, true));
}

void YQUploadManager::confirmPublish(const YQUploadTaskPtr& task) {
  auto outbox = outboxOf(*task);
  if (!outbox) {
    postpone(task);
    return;
  }
  // The call may have left (in this run or an earlier one) and its row be settled and gone: the
  // outbox looks before anything is sent again. A task at checking (written by earlier
  // versions) was stored by a repeat: the outbox checks for its late twin.
  const double sentAt = std::max(0.0, task->settleAfter - YQRequest::kCallLife);
  auto storedAs = task->stage == Stage::Checking ? task->publishedAs : std::optional<std::string>();
  const std::string name = task->fileName();
  withTheOutbox_.insert(name);
  outbox->confirm(YQOutboxKinds::kRecord, publishFields(*task), sentAt, std::move(storedAs),
                  outboxReply(task, false));
  // The look may wait for the call's life: the next task goes on meanwhile.
  if (withTheOutbox_.count(name) && currentTask_ == task) {
    currentTask_.reset();
    press_.leave();
    startTask();
  }
}

YQOutbox::Reply YQUploadManager::outboxReply(const YQUploadTaskPtr& task, bool pressed) {
  std::weak_ptr<YQUploadManager> weak = weak_from_this();
  const std::string name = task->fileName();
  // The queue that hears the answer, while the session that asked lasts: after a sign-out or a
  // sign-in the task is read again and asks again.
  // Told "cannot tell", the task waits set aside for its next try, and the press still hears the
  // outcome: the task is taken out of its wait then.
  auto toldCannotTell = std::make_shared<bool>(false);
  auto hears = [weak, name, session = session_,
                toldCannotTell]() -> std::shared_ptr<YQUploadManager> {
    auto self = weak.lock();
    if (!self || self->session_ != session) return nullptr;
    if (self->withTheOutbox_.erase(name)) return self;
    if (!*toldCannotTell || !self->setAside_.erase(name)) return nullptr;
    if (const auto timer = self->retryTimers_.find(name); timer != self->retryTimers_.end()) {
      if (timer->second) timer->second->invalidate();
      self->retryTimers_.erase(timer);
    }
    return self;
  };
  YQOutbox::Reply reply;
  reply.quiet = true;
  const bool announced = task->stage == Stage::Checking;
  reply.stored = [hears, task, announced](const nlohmann::json&) {
    auto self = hears();
    if (!self) {
      platform::NotificationCenter::defaultCenter().post(kNewContentNotification);
      return;
    }
    // A task at checking was told published when its repeat stored it.
    if (announced) {
      self->endTask(task);
    } else {
      self->published(task);
    }
  };
  reply.notStored = [hears, task, name, pressed](const YQOutbox::NotStored& notStored) {
    auto self = hears();
    if (!self) return;
    switch (notStored.why) {
      case YQOutbox::NotStored::Why::Refused:
        self->refuse(task, YQTool::isEmptyString(notStored.refusal)
                               ? std::string(YQRefusedPost::kPublishRefused)
                               : *notStored.refusal);
        return;
      case YQOutbox::NotStored::Why::SignInNeeded:
        // Nothing was stored: the task keeps its row and file, uploaded, and waits for the next
        // sign-in (the service's refusal has already sent the user to sign in).
        platform::Log::info("publishing " + name + " waits for a sign-in");
        self->advance(task, Stage::Uploaded);
        self->waitForSignIn();
        return;
      case YQOutbox::NotStored::Why::NotSent:
        platform::Log::info("publishing " + name + " was not sent; it is tried again later");
        if (pressed) YQTool::showMessage(kPublishLaterMessage);
        self->postpone(task);
        return;
    }
  };
  // The service may hold the record or not: the outbox confirms it, and the task is settled at
  // a later try; the next task goes on.
  reply.cannotTell = [hears, task, name, pressed, toldCannotTell] {
    platform::Log::info("publishing " + name + " got no answer; it is settled later");
    if (pressed) YQTool::showMessage(kPublishLaterMessage);
    auto self = hears();
    *toldCannotTell = true;
    if (self) self->postpone(task);
  };
  return reply;
}

void YQUploadManager::announce(const YQUploadTask& task) {
  const bool audio = isAudio(task);
  platform::NotificationCenter::defaultCenter().post(kNewContentNotification);
  YQTool::showCompleteMessage("内容发布成功！", [audio] {
    if (audio) platform::UserDefaults::standard().setBool(kAudioNotPublishedKey, false);
  });
}

void YQUploadManager::published(const YQUploadTaskPtr& task) {
  // Told once, when it ends: a row that stays (the database would not delete it) is ended later
  // in this run, or settled again at the next start, which tells then.
  endTask(task, [this, task] { announce(*task); });
  if (currentTask_) strip_.showProgress(currentTaskProgress_);
}

void YQUploadManager::refuse(const YQUploadTaskPtr& task, const std::string& refusal) {
  platform::Log::info("upload task " + task->fileName() + " was refused: " + refusal);
  task->refusal = refusal;
  // Stored refused before anything goes: a program ending meanwhile saves it at the next start.
  if (!advance(task, Stage::Refused)) {
    postpone(task);
    return;
  }
  files_.release(*task);
  files_.hold(*task);
  saveRefusedRecording(task);
}

void YQUploadManager::saveRefusedRecording(const YQUploadTaskPtr& task) {
  YQRefusedPost::saveRecording(*task, whileOnItsWay<YQRefusedPost::Saved>(
                                          *this, task, [this, task](YQRefusedPost::Saved saved) {
                                            refusedRecordingSaved(task, saved);
                                          }));
}

void YQUploadManager::refusedRecordingSaved(const YQUploadTaskPtr& task,
                                            YQRefusedPost::Saved saved) {
  YQRefusedPost::tell(*task, saved);
  if (saved == YQRefusedPost::Saved::NotSaved) {
    setAside(task);
    return;
  }
  endRefusedTask(task);
}

void YQUploadManager::endRefusedTask(const YQUploadTaskPtr& task) {
  endTask(task, [this, task] { YQUploadFiles::removeKeptUnlessNamed(*task, tableOf(*task)); });
}

bool YQUploadManager::endTask(const YQUploadTaskPtr& task) { return endTask(task, nullptr); }

bool YQUploadManager::endTask(const YQUploadTaskPtr& task, std::function<void()> afterEnd) {
  const std::string name = task->fileName();
  if (!endRow(task)) {
    // The task stays as its row says, set aside, and is ended again later: acted on again from
    // its row, a refused post's recording would be saved twice.
    platform::Log::error("cannot end upload task " + name + "; it is ended later");
    unended_[name] = std::move(afterEnd);
    postpone(task);
    return false;
  }
  unended_.erase(name);
  // By name: the queue may have read the task's row again (a sign-in) while it was publishing.
  std::erase_if(uploadTasks_, [&](const auto& queued) { return queued->fileName() == name; });
  files_.release(*task);
  setAside_.erase(task->fileName());
  pauses_.erase(task->fileName());
  if (currentTask_ == task) {
    currentTask_.reset();
    press_.leave();
  }
  if (afterEnd) afterEnd();
  startTask();
  return true;
}

void YQUploadManager::stopUpload() {
  press_.cancel();
  currentTask_.reset();
}

void YQUploadManager::applicationWillTerminate() {
  terminating_ = true;
  stopUpload();
  strip_.drop();
}

void YQUploadManager::userDidSignOut() {
  userId_.reset();
  waitForSignIn();
}

void YQUploadManager::waitForSignIn() {
  // The stopped task's row keeps its last stored part; its file stays registered.
  stopUpload();
  forgetOutboxAnswers();
  uploadTasks_.clear();
  loaded_ = true;  // the table is read again at the sign-in
  awaitingSignIn_ = true;
  strip_.drop();
}

void YQUploadManager::forgetOutboxAnswers() {
  // The outbox of the session that asked may answer nobody now (a sign-out ends it): each task
  // is read again and asks again.
  ++session_;
  withTheOutbox_.clear();
}

void YQUploadManager::userDidChange() {
  const auto signedIn = YQGlobalConfig::userId();
  if (!awaitingSignIn_ && signedIn && userId_ && *signedIn == *userId_) return;
  awaitingSignIn_ = false;
  userId_ = signedIn;
  // The old user's task keeps its row and goes on when that user is back; what was set aside
  // is tried again.
  stopUpload();
  forgetOutboxAnswers();
  strip_.drop();
  setAside_.clear();
  for (const auto& waiting : retryTimers_) {
    if (waiting.second) waiting.second->invalidate();
  }
  retryTimers_.clear();
  pauses_.clear();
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

void YQUploadManager::showTaskHud() {
  startTask();
  if (!currentTask_) return;
  strip_.slideIn(currentTaskProgress_);
}

void YQUploadManager::hideTaskHud() { strip_.slideOut(); }
