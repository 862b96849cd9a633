#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/net/Error.h"
#include "publish/YQUploadTask.h"

// The moves of the upload queue's step machine. The press (YQUploadPress) decides what a task
// does next before its upload completes; the queue, which owns the tasks and their order, moves
// them through these.
class YQUploadSteps {
 public:
  using Stage = YQUploadTask::Stage;

  virtual ~YQUploadSteps() = default;

  // Locks to the queue while it lasts: a late answer finds nothing to act on once it is gone.
  virtual std::weak_ptr<YQUploadSteps> weakSteps() = 0;
  // Guards the upload fields of every task (the upload thread writes the current one's).
  virtual std::shared_ptr<std::mutex> taskMutex() const = 0;
  // The owner's table (the signed-in user's for a task that names none).
  virtual std::optional<std::string> tableOf(const YQUploadTask& task) const = 0;
  virtual bool isCurrent(const YQUploadTaskPtr& task) const = 0;

  // Moves a task to its next step: the row (in its owner's table) is written (under the task
  // lock) before anything else happens. False when the row could not be written.
  virtual bool advance(const YQUploadTaskPtr& task, Stage stage) = 0;
  // The current task cannot go on in this run: it keeps its row and the next one goes on.
  virtual void setAside(const YQUploadTaskPtr& task) = 0;
  // Not now: set aside, and tried again after a pause that doubles with each try.
  virtual void postpone(const YQUploadTaskPtr& task) = 0;
  // A call about the task is on its way (or came back): the queue does not start it meanwhile.
  virtual void callOnItsWay(const std::string& fileName, bool onItsWay) = 0;
  // The task's file is gone: stored so, told once a run; the user may drop it.
  virtual void reportMissing(const YQUploadTaskPtr& task) = 0;
  // The post was refused for what it is: its recording is saved and it ends.
  virtual void refuse(const YQUploadTaskPtr& task, const std::string& refusal) = 0;

  // The percentage the upload reached, for the strip.
  virtual void showProgress(std::int64_t percent) = 0;
  // The upload ended without its object, or with it.
  virtual void uploadFailed(const YQUploadTaskPtr& task, const platform::Error& error) = 0;
  virtual void uploadCompleted(const YQUploadTaskPtr& task, const std::string& objectKey) = 0;
};

// A call about `task` is on its way until its answer comes: the answer is handed to `then`
// while the queue lasts.
template <typename... Heard, typename Then>
std::function<void(Heard...)> whileOnItsWay(YQUploadSteps& steps, const YQUploadTaskPtr& task,
                                            Then then) {
  steps.callOnItsWay(task->fileName(), true);
  return
      [weak = steps.weakSteps(), name = task->fileName(), then = std::move(then)](Heard... heard) {
        auto steps = weak.lock();
        if (!steps) return;
        steps->callOnItsWay(name, false);
        then(std::move(heard)...);
      };
}
