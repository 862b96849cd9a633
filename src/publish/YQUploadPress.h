#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "publish/YQUploadSteps.h"
#include "publish/YQUploadTask.h"
#include "publish/YQUploadTaskExport.h"

class YQAliyunViewModel;
class YQPixelImage;
class YQUploadFiles;

// What a video post needs before its parts go up, whether the press of "发表" is still running
// or the queue goes on from a step the press reached: the row kept at the press (the recording
// beside it), the storage credentials and the user's agreement off Wi-Fi, the export, and the
// start (or the continuation) of its multipart upload. Each step's outcome goes to the queue's
// step machine.
//
// While a press runs the queue leaves its task to it: the press hands the task over once it is
// exported with its cover up, or drops it.
class YQUploadPress {
 public:
  YQUploadPress(YQUploadSteps& steps, YQUploadFiles& files);
  ~YQUploadPress();
  YQUploadPress(const YQUploadPress&) = delete;
  YQUploadPress& operator=(const YQUploadPress&) = delete;

  // See YQUploadManager: the press's side of the queue.
  bool keep(const YQUploadTaskPtr& task, const std::filesystem::path& recorded,
            const std::shared_ptr<YQPixelImage>& cover);
  bool keepCover(const YQUploadTaskPtr& task, const std::shared_ptr<YQPixelImage>& cover);
  bool cleared(const YQUploadTaskPtr& task);
  void drop(const YQUploadTaskPtr& task);
  // The task is exported with its cover up: stored so, the kept copy and cover go, and the task
  // is the queue's. False when its row could not be written (the task stays the press's).
  bool handOver(const YQUploadTaskPtr& task);
  // Whether a press still runs for the task of that file name.
  bool isAtPress(const std::string& fileName) const { return atPress_.count(fileName) > 0; }

  // A task kept at a press that did not finish: credentials, then the network question, then
  // the export and the upload.
  void askCredentials(const YQUploadTaskPtr& task);
  // Exports a task stored before its export, then goes on with its upload.
  void exportTask(const YQUploadTaskPtr& task);
  // Starts (or continues) the upload of an exported task with fresh credentials.
  void uploadTask(const YQUploadTaskPtr& task);

  // The current task's storage client (while one is asked or uploads), else nothing.
  const std::shared_ptr<YQAliyunViewModel>& storageClient() const { return storageClient_; }
  // The current task is left: its storage client and export are dropped (a running upload is
  // not told; its reports find no client of theirs).
  void leave();
  // The same, and the running upload is cancelled.
  void cancel();
  // The percentage a (new or continued) upload starts at.
  void startsAt(std::int64_t percent) { reportedProgress_ = percent; }

 private:
  // Asks the storage settings for `file` with a new current client; `answered` runs once they
  // came, unless another client took its place meanwhile. Without them the task is postponed.
  using StorageSettingsAnswer = std::function<void(const std::shared_ptr<YQAliyunViewModel>&)>;
  void fetchStorageSettings(const YQUploadTaskPtr& task, const std::filesystem::path& file,
                            StorageSettingsAnswer answered);
  void askNetwork(const YQUploadTaskPtr& task);
  void exported(const YQUploadTaskPtr& task, YQUploadTaskExport::Outcome outcome);
  void startUpload(const YQUploadTaskPtr& task, const std::shared_ptr<YQAliyunViewModel>& model);
  // The row and kept files of a press that ended without a record.
  void forget(const YQUploadTaskPtr& task);

  YQUploadSteps& steps_;
  YQUploadFiles& files_;
  // Tasks whose press is still running, by file name (in memory only).
  std::set<std::string> atPress_;
  std::shared_ptr<YQAliyunViewModel> storageClient_;
  std::shared_ptr<YQUploadTaskExport> export_;
  // Failed exports by task, in this run.
  std::map<std::string, int> exportFailures_;
  // The latest percentage the upload reported, kept on the transfer thread: the part report
  // that follows stores it with the part.
  std::atomic<std::int64_t> reportedProgress_{0};
};
