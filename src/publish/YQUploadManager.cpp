#include "publish/YQUploadManager.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>

#include "foundation/YQDBManager.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQPixelImage.h"
#include "foundation/YQTool.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/TemporaryFiles.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "publish/YQAliyunViewModel.h"
#include "publish/YQUploadTaskExport.h"
#include "records/YQContentDetailModel.h"
#include "service/YQContentApi.h"

using platform::MainQueue;

namespace {
std::shared_ptr<YQUploadManager>& instance() {
  static std::shared_ptr<YQUploadManager> shared;
  return shared;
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
      YQGlobalConfig::kSignInNotification, this, [this](const platform::Notification&) { userDidChange(); });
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
  for (const auto& table : store.tablesNamedFrom(tableName(""))) {
    for (const auto& object : store.objectsAtTable(table)) {
      if (auto task = object.record<YQUploadTask>()) holdFile(task);
    }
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

bool YQUploadManager::keepTaskBeforeExport(const YQUploadTaskPtr& task,
                                           const std::filesystem::path& recorded,
                                           const std::shared_ptr<YQPixelImage>& cover) {
  if (!task || !userId_ || task->fileName().empty() || !cover) return false;
  task->needsExport = true;
  if (!keepCopy(recorded, task->recordedFileURL()) ||
      !writeBytes(task->coverFileURL(), cover->pngData())) {
    platform::Log::error("cannot keep the record of " + task->fileName() + " before its export");
    removeKeptFiles(*task);
    task->needsExport = false;
    return false;
  }
  beforeExport_.insert(task->fileName());
  holdFile(task);
  return YQDBManager::manager().insertObject(task, task->fileName(), tableName(*userId_));
}

void YQUploadManager::dropTaskBeforeExport(const YQUploadTaskPtr& task) {
  if (!task || !beforeExport_.erase(task->fileName())) return;
  if (userId_) YQDBManager::manager().deleteObjectForKey(task->fileName(), tableName(*userId_));
  releaseFile(task);
  removeKeptFiles(*task);
}

void YQUploadManager::addUploadTask(const YQUploadTaskPtr& task) {
  if (!task) return;
  // The stored tasks come first, so that a task added before the queue was used goes behind.
  loadTasksIfNeeded();
  const bool keptAtPress = beforeExport_.erase(task->fileName()) > 0;
  if (keptAtPress) {
    // Exported: the recorded copy and the cover are no longer needed.
    releaseFile(task);
    task->needsExport = false;
    removeKeptFiles(*task);
  }
  uploadTasks_.push_back(task);
  holdFile(task);
  if (userId_) {
    std::lock_guard lock(*taskMutex_);
    auto& store = YQDBManager::manager();
    const auto table = tableName(*userId_);
    if (!keptAtPress || !store.updateObject(task, task->fileName(), table) ||
        store.objectForKey(task->fileName(), table).empty()) {
      store.insertObject(task, task->fileName(), table);
    }
  }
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
    // A task kept at a press that is still exporting belongs to that press.
    if (!task || beforeExport_.count(task->fileName())) continue;
    uploadTasks_.push_back(task);
    holdFile(task);
  }
}

YQUploadTaskPtr YQUploadManager::nextTask() const {
  for (const auto& task : uploadTasks_) {
    if (!publishing_.count(task->fileName()) && !missing_.count(task->fileName())) return task;
  }
  return nullptr;
}

void YQUploadManager::startTask() {
  loadTasksIfNeeded();
  if (currentTask_) return;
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
  if (task->isUploaded()) {
    // Its publishing was refused for want of a token: the video is in storage already.
    publish(task);
    return;
  }
  if (task->needsExport) {
    exportTask(task);
    return;
  }
  std::error_code error;
  if (!std::filesystem::exists(task->fileURL(), error)) {
    reportMissing(task);
    return;
  }
  uploadTask(task);
}

void YQUploadManager::reportMissing(const YQUploadTaskPtr& task) {
  platform::Log::error("the video of upload task " + task->fileName() + " is gone; its row stays");
  YQTool::showMessage("找不到待上传的视频文件，无法上传");
  missing_.insert(task->fileName());
  if (currentTask_ == task) {
    currentTask_.reset();
    startTask();
  }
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
          case Outcome::Ready: {
            // From here on an ordinary task: its row says so, the kept files go.
            self->releaseFile(task);
            removeKeptFiles(*task);
            self->holdFile(task);
            if (table) {
              std::lock_guard lock(*self->taskMutex_);
              YQDBManager::manager().updateObject(task, task->fileName(), *table);
            }
            self->uploadTask(task);
            return;
          }
          case Outcome::FileMissing:
            self->reportMissing(task);
            return;
          case Outcome::ExportFailed:
            YQTool::showMessage("视频压缩失败，请重新发表");
            self->endTask(task, table);
            return;
          case Outcome::CoverRefused:
            // Stays current and stored, as a task whose credentials failed: tried at the next
            // start.
            YQTool::showMessage("视频上传失败，请检查网络");
            return;
        }
      });
}

void YQUploadManager::uploadTask(const YQUploadTaskPtr& task) {
  auto model = YQAliyunViewModel::initWithFileUrl(task->fileURL());
  model->setObjectType(task->objectType);
  aliyunModel_ = model;
  std::weak_ptr<YQUploadManager> weak = weak_from_this();
  std::weak_ptr<YQAliyunViewModel> weakModel = model;
  model->fetchBaseInfoWithFetchResult([weak, weakModel, task](bool accepted) {
    auto self = weak.lock();
    auto model = weakModel.lock();
    if (!self || !model || self->aliyunModel_ != model) return;
    if (!accepted) {
      // The task stays current (and stored) until the user changes or the next start.
      YQTool::showMessage("初始化云服务失败");
      return;
    }
    self->startUpload(task, model);
  });
}

void YQUploadManager::startUpload(const YQUploadTaskPtr& task,
                                  const std::shared_ptr<YQAliyunViewModel>& model) {
  // The row goes to the table of the user the task belongs to, whoever is signed in later.
  const std::optional<std::string> table = currentTable();
  std::weak_ptr<YQUploadManager> weak = weak_from_this();
  std::weak_ptr<YQAliyunViewModel> weakModel = model;
  auto taskMutex = taskMutex_;

  auto storeRow = [task, table] {
    if (table) YQDBManager::manager().updateObject(task, task->fileName(), *table);
  };
  model->multipartUploadInitSuccess = [task, taskMutex, storeRow](const std::string& uploadId,
                                                                  const std::string& key) {
    std::lock_guard lock(*taskMutex);
    task->uploadId = uploadId;
    task->objectKey = key;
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
  model->failure = [weak, weakModel, task, table](const platform::Error& error) {
    auto self = weak.lock();
    auto model = weakModel.lock();
    if (!self || !model || self->aliyunModel_ != model) return;
    platform::Log::info("upload of " + task->fileName() + " failed: " + error.text());
    YQTool::showMessage("视频上传失败，请重新发表");
    self->endTask(task, table);
  };
  model->uploadSuccess = [weak, weakModel, task, taskMutex,
                          storeRow](const std::string& objectKey) {
    auto self = weak.lock();
    auto model = weakModel.lock();
    if (!self || !model || self->aliyunModel_ != model) return;
    {
      // Stored uploaded: should publishing be refused, only publishing is left to do later.
      std::lock_guard lock(*taskMutex);
      if (!task->detailModel) task->detailModel = std::make_shared<YQContentDetailModel>();
      task->objectKey = objectKey;
      task->detailModel->resource_path = objectKey;
      task->detailModel->video_url = objectKey;
      storeRow();
    }
    self->publish(task);
  };

  std::optional<std::string> uploadId, objectKey;
  std::vector<YQOSSPartInfoPtr> parts;
  {
    std::lock_guard lock(*taskMutex_);
    uploadId = task->uploadId;
    objectKey = task->objectKey;
    parts = task->partInfo;
  }
  if (uploadId && objectKey) {
    model->multipartUploadWithUploadID(*uploadId, *objectKey, parts);
  } else {
    model->multipartUpload();
  }
}

void YQUploadManager::publish(const YQUploadTaskPtr& task) {
  const std::optional<std::string> table = currentTable();
  if (!contentApi_) contentApi_ = std::make_shared<YQContentApi>();
  std::weak_ptr<YQUploadManager> weak = weak_from_this();
  const bool audio = isAudio(*task);
  // Refused for want of a token: the task keeps its row and file, uploaded, and waits for the
  // next sign-in (the service's refusal has already sent the user to sign in).
  auto tokenRefused = [weak, task] {
    platform::Log::info("publishing " + task->fileName() + " waits for a sign-in");
    auto self = weak.lock();
    if (!self) return;
    self->publishing_.erase(task->fileName());
    if (self->currentTask_ == task) self->waitForSignIn();
  };
  // No answer: the service may hold the record or not. The task keeps its row and stays current
  // (as after refused credentials) until the next start, whose publish of the same stored video
  // the service answers with the record it holds, if it has one.
  auto unanswered = [weak, task] {
    platform::Log::info("publishing " + task->fileName() +
                        " got no answer; it is sent again later");
    YQTool::showMessage("网络异常，视频稍后会再次发表");
    if (auto self = weak.lock()) self->publishing_.erase(task->fileName());
  };
  publishing_.insert(task->fileName());
  contentApi_->addConent(
      task->detailModel, task->isbn_id, task->imageIds,
      [weak, task, table, audio](std::shared_ptr<YQContentDetailModel> answer) {
        if (answer && answer->content_id && !answer->content_id->empty()) {
          platform::NotificationCenter::defaultCenter().post(kNewContentNotification);
          YQTool::showCompleteMessage("内容发布成功！", [audio] {
            if (audio) {
              platform::UserDefaults::standard().setBool(kAudioNotPublishedKey, false);
            }
          });
        } else {
          YQTool::showMessage("内容保存失败！");
        }
        auto self = weak.lock();
        if (!self) return;
        self->publishing_.erase(task->fileName());
        self->endTask(task, table);
        if (self->currentTask_) self->renewTipText();
      },
      tokenRefused, unanswered);
}

void YQUploadManager::endTask(const YQUploadTaskPtr& task,
                              const std::optional<std::string>& table) {
  // By name: the queue may have read the task's row again (a sign-in) while it was publishing.
  std::erase_if(uploadTasks_,
                [&](const auto& queued) { return queued->fileName() == task->fileName(); });
  if (table) YQDBManager::manager().deleteObjectForKey(task->fileName(), *table);
  releaseFile(task);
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
  // The old user's task keeps its row and goes on when that user is back.
  stopUpload();
  dropStrip();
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
