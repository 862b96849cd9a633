#include "publish/YQUploadPress.h"

#include <cmath>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "foundation/YQDBManager.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQNetMonitor.h"
#include "foundation/YQPixelImage.h"
#include "foundation/YQTool.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/ViewController.h"
#include "publish/YQAliyunViewModel.h"
#include "publish/YQOSSPartInfo.h"
#include "publish/YQRefusedPost.h"
#include "publish/YQUploadFiles.h"

using platform::MainQueue;
using Stage = YQUploadTask::Stage;

namespace {
// Exports of one recording that fail in a run before it counts as one that cannot be exported.
constexpr int kExportTries = 3;
}  // namespace

YQUploadPress::YQUploadPress(YQUploadSteps& steps, YQUploadFiles& files)
    : steps_(steps), files_(files) {}

YQUploadPress::~YQUploadPress() = default;

// ---- The press

bool YQUploadPress::keep(const YQUploadTaskPtr& task, const std::filesystem::path& recorded,
                         const std::shared_ptr<YQPixelImage>& cover) {
  // The task belongs to the account that pressed, whoever is signed in later.
  const auto owner = YQGlobalConfig::userId();
  if (!task || !owner || task->fileName().empty()) return false;
  task->userId = owner;
  task->stage = Stage::Kept;
  // The recording first: the cover can be made again from it, the recording never.
  if (!YQUploadFiles::keepRecording(*task, recorded) || !steps_.advance(task, Stage::Kept)) {
    platform::Log::error("cannot keep the record of " + task->fileName() + " at the press");
    forget(task);
    return false;
  }
  atPress_.insert(task->fileName());
  files_.hold(*task);
  if (cover) keepCover(task, cover);
  return true;
}

bool YQUploadPress::keepCover(const YQUploadTaskPtr& task,
                              const std::shared_ptr<YQPixelImage>& cover) {
  if (!task || !cover || !atPress_.count(task->fileName())) return false;
  // Without it the export makes one from the recording.
  return YQUploadFiles::keepCover(*task, *cover);
}

bool YQUploadPress::cleared(const YQUploadTaskPtr& task) {
  if (!task || !atPress_.count(task->fileName())) return false;
  return steps_.advance(task, Stage::Cleared);
}

void YQUploadPress::drop(const YQUploadTaskPtr& task) {
  if (!task || !atPress_.erase(task->fileName())) return;
  forget(task);
}

void YQUploadPress::forget(const YQUploadTaskPtr& task) {
  const auto table = steps_.tableOf(*task);
  auto& store = YQDBManager::manager();
  if (table) store.deleteObjectForKey(task->fileName(), *table);
  files_.release(*task);
  // A row that could not be deleted (or read) still names the kept files: they stay with it.
  if (table) {
    if (!store.objectForKey(task->fileName(), *table).isAbsent()) return;
  }
  YQUploadFiles::removeKept(*task);
}

bool YQUploadPress::handOver(const YQUploadTaskPtr& task) {
  // Exported with its cover up: the row says so before the kept copy and cover go. Unstored,
  // nothing is promised: the press keeps the task and tells.
  if (!steps_.advance(task, Stage::Exported)) return false;
  const bool keptAtPress = atPress_.erase(task->fileName()) > 0;
  files_.release(*task);
  if (keptAtPress) YQUploadFiles::removeKept(*task);
  // Its export is held from now on, whoever's it is: a clearing of the cache in this run
  // must not take it.
  files_.hold(*task);
  return true;
}

// ---- A task the press did not finish

void YQUploadPress::fetchStorageSettings(const YQUploadTaskPtr& task,
                                         const std::filesystem::path& file,
                                         StorageSettingsAnswer answered) {
  auto model = YQAliyunViewModel::initWithFileUrl(file);
  model->setObjectType(task->objectType);
  storageClient_ = model;
  std::weak_ptr<YQUploadSteps> weak = steps_.weakSteps();
  std::weak_ptr<YQAliyunViewModel> weakModel = model;
  model->fetchBaseInfoWithFetchResult([this, weak, weakModel, task, answered](bool ready) {
    auto steps = weak.lock();
    auto model = weakModel.lock();
    if (!steps || !model || storageClient_ != model) return;
    if (!ready) {
      // Not now: the task is tried again later, and the next one goes on meanwhile.
      YQTool::showMessage("初始化云服务失败");
      steps_.postpone(task);
      return;
    }
    answered(model);
  });
}

void YQUploadPress::askCredentials(const YQUploadTaskPtr& task) {
  fetchStorageSettings(task, task->recordedFileURL(), [this, task](const auto&) {
    storageClient_.reset();
    askNetwork(task);
  });
}

void YQUploadPress::askNetwork(const YQUploadTaskPtr& task) {
  std::weak_ptr<YQUploadSteps> weak = steps_.weakSteps();
  auto agreed = [this, weak, task] {
    auto steps = weak.lock();
    if (!steps || !steps_.isCurrent(task)) return;
    if (!steps_.advance(task, Stage::Cleared)) {
      steps_.postpone(task);
      return;
    }
    exportTask(task);
  };
  if (YQNetMonitor::manager().isReachableViaWiFi()) {
    agreed();
    return;
  }
  auto screen = YQTool::keyRootViewController();
  while (screen && screen->presentedViewController()) screen = screen->presentedViewController();
  if (!screen) {
    steps_.setAside(task);
    return;
  }
  // Off Wi-Fi the user decides, as at the press; "取消" leaves it for the next start.
  auto alert =
      platform::AlertController::make("将要上传视频文件", "您当前不是WIFI网络，是否继续上传？");
  alert->addAction(platform::AlertAction::make("继续", platform::AlertActionStyle::Default,
                                               [agreed](auto&) { agreed(); }));
  alert->addAction(platform::AlertAction::make("取消", platform::AlertActionStyle::Cancel,
                                               [this, weak, task](auto&) {
                                                 auto steps = weak.lock();
                                                 if (steps && steps_.isCurrent(task))
                                                   steps_.setAside(task);
                                               }));
  screen->present(alert, true);
}

void YQUploadPress::exportTask(const YQUploadTaskPtr& task) {
  std::weak_ptr<YQUploadSteps> weak = steps_.weakSteps();
  export_ =
      YQUploadTaskExport::start(task, [this, weak, task](YQUploadTaskExport::Outcome outcome) {
        auto steps = weak.lock();
        if (!steps || !steps_.isCurrent(task)) return;
        export_.reset();
        exported(task, outcome);
      });
}

void YQUploadPress::exported(const YQUploadTaskPtr& task, YQUploadTaskExport::Outcome outcome) {
  using Exported = YQUploadTaskExport::Outcome;
  switch (outcome) {
    case Exported::Ready:
      // From here on an ordinary task: the row says so before the kept files go.
      if (!steps_.advance(task, Stage::Exported)) {
        steps_.postpone(task);
        return;
      }
      files_.release(*task);
      YQUploadFiles::removeKept(*task);
      files_.hold(*task);
      uploadTask(task);
      return;
    case Exported::FileMissing:
      steps_.reportMissing(task);
      return;
    case Exported::ExportFailed:
      // Tried again later; a recording that fails every time cannot be made into an upload,
      // and goes where the user finds it.
      if (++exportFailures_[task->fileName()] < kExportTries) {
        steps_.postpone(task);
      } else {
        steps_.refuse(task, "视频压缩失败");
      }
      return;
    case Exported::CoverRefused:
      // Worth trying later (the network); the next task goes on meanwhile.
      YQTool::showMessage("视频上传失败，请检查网络");
      steps_.postpone(task);
      return;
  }
}

// ---- The upload's start

void YQUploadPress::uploadTask(const YQUploadTaskPtr& task) {
  std::error_code error;
  const auto size = std::filesystem::file_size(task->fileURL(), error);
  if (!error && size == 0) {
    // Nothing to upload: the post can never go out as it is.
    steps_.refuse(task, YQRefusedPost::kUploadRefused);
    return;
  }
  fetchStorageSettings(task, task->fileURL(),
                       [this, task](const auto& model) { startUpload(task, model); });
}

void YQUploadPress::startUpload(const YQUploadTaskPtr& task,
                                const std::shared_ptr<YQAliyunViewModel>& model) {
  // The row goes to the table of the user the task belongs to, whoever is signed in later.
  const std::optional<std::string> table = steps_.tableOf(*task);
  std::weak_ptr<YQUploadSteps> weak = steps_.weakSteps();
  std::weak_ptr<YQAliyunViewModel> weakModel = model;
  auto taskMutex = steps_.taskMutex();

  // Only rewritten, never inserted: a late report must not bring back an ended task's row.
  auto storeRow = [task, table] {
    if (table) YQDBManager::manager().updateObject(task, task->fileName(), *table);
  };
  // No part goes before the row names the upload: parts of an upload that no row names could
  // never be completed nor aborted. A row that cannot be told written is not: the upload ends
  // before its first part (not now, tried again later), and the task stays as its row has it.
  model->multipartUploadInitSuccess = [task, taskMutex, table](const std::string& uploadId,
                                                               const std::string& key) {
    std::lock_guard lock(*taskMutex);
    const auto uploadIdBefore = task->uploadId;
    const auto objectKeyBefore = task->objectKey;
    const auto stageBefore = task->stage;
    task->uploadId = uploadId;
    task->objectKey = key;
    task->stage = Stage::PartsStored;
    auto& store = YQDBManager::manager();
    if (table && store.updateObject(task, task->fileName(), *table)) {
      if (store.objectForKey(task->fileName(), *table).isFound()) return true;
    }
    platform::Log::error("cannot store the upload of " + task->fileName() +
                         "; no part is sent before it is");
    task->uploadId = uploadIdBefore;
    task->objectKey = objectKeyBefore;
    task->stage = stageBefore;
    return false;
  };
  // The press outlives every report: they find it through the queue, which owns it.
  model->multipartUploadPartSuccess = [this, weak, task, taskMutex,
                                       storeRow](const std::vector<YQOSSPartInfoPtr>& parts) {
    auto steps = weak.lock();
    std::lock_guard lock(*taskMutex);
    task->partInfo = parts;
    if (steps) task->taskProgress = reportedProgress_;
    storeRow();
  };
  model->loadingProgress = [this, weak, weakModel](double whole, double, double) {
    const auto percent = static_cast<std::int64_t>(std::floor(whole * 100));
    if (auto steps = weak.lock()) reportedProgress_ = percent;
    MainQueue::shared().async([this, weak, weakModel, percent] {
      auto steps = weak.lock();
      auto model = weakModel.lock();
      if (!steps || !model || storageClient_ != model) return;
      steps_.showProgress(percent);
    });
  };
  std::optional<std::string> uploadId, objectKey;
  std::vector<YQOSSPartInfoPtr> parts;
  {
    std::lock_guard lock(*taskMutex);
    uploadId = task->uploadId;
    objectKey = task->objectKey;
    parts = task->partInfo;
  }
  const bool resumed = uploadId && objectKey;
  model->failure = [this, weak, weakModel, task](const platform::Error& error) {
    auto steps = weak.lock();
    auto model = weakModel.lock();
    if (!steps || !model || storageClient_ != model) return;
    steps_.uploadFailed(task, error);
  };
  model->uploadSuccess = [this, weak, weakModel, task](const std::string& objectKey) {
    auto steps = weak.lock();
    auto model = weakModel.lock();
    if (!steps || !model || storageClient_ != model) return;
    steps_.uploadCompleted(task, objectKey);
  };

  if (resumed) {
    model->multipartUploadWithUploadID(*uploadId, *objectKey, parts);
  } else {
    model->multipartUpload();
  }
}

void YQUploadPress::leave() {
  storageClient_.reset();
  export_.reset();
}

void YQUploadPress::cancel() {
  if (storageClient_) storageClient_->multipartUploadCancel();
  leave();
}
