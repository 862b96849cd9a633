/*
 * Settles publish calls by waiting out the last call's life and then searching the user's
 * published records. A task without a known answer goes through settleSent, which ends it as
 * published, publishes it again or postpones it. An answered call goes to storedAs; after a
 * repeat, checkForTwin looks, deletes one copy and looks again until a single record is left.
 * Waiting depends on two pieces of state: the task's `settleAfter` and the file names in
 * `waited_`, which are updated together whenever a new life begins.
 */
#include "publish/YQPublishSettle.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/base/Dates.h"
#include "platform/base/Log.h"
#include "records/YQContentDetailModel.h"
#include "service/YQContentApi.h"
#include "service/YQPublishedRecordMatch.h"
#include "service/YQRequest.h"

YQPublishSettle::YQPublishSettle() = default;
YQPublishSettle::~YQPublishSettle() = default;

std::shared_ptr<YQContentApi>& YQPublishSettle::api() {
  api_ = std::make_shared<YQContentApi>();
  return api_;
}

void YQPublishSettle::callGoesOut(YQUploadTask& task) {
  // This must run before the stage becomes PublishSent for the new call, or a first call would
  // count as a repeat.
  if (task.stage == YQUploadTask::Stage::PublishSent) task.repeated = true;
  task.settleAfter = platform::Dates::now() + YQRequest::kCallLife;
  // A wait finished for an earlier call says nothing about this one, so the task has to wait
  // again.
  waited_.erase(task.fileName());
}

void YQPublishSettle::storedByRepeat(YQUploadTask& task, const std::string& contentId) {
  task.publishedAs = contentId;
  // The life is counted afresh from the moment the answer is handled, not from when the call went
  // out.
  task.settleAfter = platform::Dates::now() + YQRequest::kCallLife;
  waited_.erase(task.fileName());
}

std::optional<double> YQPublishSettle::waitForCall(const YQUploadTask& task) {
  const double left = task.settleAfter - platform::Dates::now();
  if (left <= 0 || waited_.count(task.fileName())) return std::nullopt;
  // If the clock was set back by an hour, `left` is an hour too long; the cap keeps the wait to
  // one life, and the entry in `waited_` then lets the task pass although `left` is still
  // positive.
  return std::min(left, YQRequest::kCallLife);
}

bool YQPublishSettle::waitForCallLife(YQUploadSteps& steps, const YQUploadTaskPtr& task) {
  const auto wait = waitForCall(*task);
  if (!wait) return false;
  // Only a wait that ran to its end counts: a sign-in meanwhile ends it.
  steps.setAsideFor(task, *wait, [this, name = task->fileName()] { waited(name); });
  return true;
}

void YQPublishSettle::settleSent(YQUploadSteps& steps, const YQUploadTaskPtr& task) {
  // A call still on its way would be stored after the time line was read.
  if (waitForCallLife(steps, task)) return;
  std::optional<std::string> objectKey;
  std::shared_ptr<YQContentDetailModel> record;
  {
    // Both fields are copied under the lock, which is released before publishing or searching
    // starts, so neither runs with the mutex held.
    std::lock_guard lock(*steps.taskMutex());
    objectKey = task->objectKey;
    record = task->detailModel;
  }
  // An empty key counts as a missing one. Without a key or a record the time line is not searched
  // and the task goes straight to publishing.
  if (!objectKey || objectKey->empty() || !record) {
    steps.publish(task);
    return;
  }
  findRecord(*record, whileOnItsWay<Look>(steps, task, [queue = &steps, task](Look look) {
    switch (look.state()) {
      case Look::State::Unknown:
        platform::Log::info("cannot tell whether " + task->fileName() +
                            " was published: " + look.why());
        // The record may be there after all, so publishing now could store the post twice.
        queue->postpone(task);
        return;
      case Look::State::Found:
        platform::Log::info(task->fileName() + " was published as " + look.value());
        queue->published(task);
        return;
      case Look::State::Absent:
        if (queue->isCurrent(task)) {
          queue->publish(task);
        } else {
          // The user changed meanwhile: it stays stored as sent, for its user's next
          // sign-in.
          queue->startTask();
        }
        return;
    }
  }));
}

void YQPublishSettle::storedAs(YQUploadSteps& steps, const YQUploadTaskPtr& task,
                               const std::string& contentId) {
  // With a single call there is no earlier one that could still arrive, so the task is finished at
  // once.
  if (!task->repeated) {
    steps.published(task);
    return;
  }
  // The earlier call may still arrive: the time line is read once more after its life.
  storedByRepeat(*task, contentId);
  if (!steps.advance(task, YQUploadTask::Stage::Checking)) {
    // Still stored as sent: settled (and told) later from the time line.
    task->stage = YQUploadTask::Stage::PublishSent;
    steps.postpone(task);
    return;
  }
  steps.announce(*task);
  if (!waitForCallLife(steps, task)) checkForTwin(steps, task);
}

void YQPublishSettle::checkForTwin(YQUploadSteps& steps, const YQUploadTaskPtr& task) {
  // After a finished wait or a deletion the name is in `waited_`, so this check lets the task
  // through to the next look.
  if (waitForCallLife(steps, task)) return;
  std::shared_ptr<YQContentDetailModel> record;
  {
    std::lock_guard lock(*steps.taskMutex());
    record = task->detailModel;
  }
  // Without a record there is nothing to search for, and without `publishedAs` no repeated call is
  // noted as stored; the task ends without a look.
  if (!record || !task->publishedAs) {
    steps.endTask(task);
    return;
  }
  findTwin(*record, whileOnItsWay<Look>(steps, task, [this, queue = &steps, task](Look twin) {
    if (!queue->isCurrent(task)) {
      // Another account signed in meanwhile: nothing is deleted with its token; the
      // task waits for its owner.
      queue->startTask();
      return;
    }
    switch (twin.state()) {
      case Look::State::Unknown:
        // A second copy may still exist, so the task is kept for another look and not ended.
        queue->postpone(task);
        return;
      case Look::State::Absent:
        queue->endTask(task);
        return;
      case Look::State::Found:
        // The id may equal `publishedAs`: the copy is chosen by its place in the list, not by
        // which call stored it.
        deleteTwinOf(*queue, task, twin.value());
        return;
    }
  }));
}

void YQPublishSettle::deleteTwinOf(YQUploadSteps& steps, const YQUploadTaskPtr& task,
                                   const std::string& contentId) {
  platform::Log::info("publishing " + task->fileName() + " twice stored " + contentId +
                      " too; it is deleted");
  deleteTwin(contentId,
             whileOnItsWay<bool>(steps, task, [this, queue = &steps, task](bool deleted) {
               // Deleted, the time line is read again: one record stays.
               if (deleted) waited(task->fileName());
               // There may be more than two copies: with three, two rounds delete one each, and
               // the third look finds a single record and ends the task.
               if (deleted && queue->isCurrent(task)) {
                 checkForTwin(*queue, task);
                 return;
               }
               // After a failed deletion the twin is still stored, so the task stays for a later
               // try.
               queue->postpone(task);
             }));
}

void YQPublishSettle::findRecord(const YQContentDetailModel& record, Found found) {
  // One match is enough here, whereas findTwin needs the list to count the copies.
  api()->findPublishedRecord(YQPublishedRecordMatch::ofRecord(record), std::move(found));
}

void YQPublishSettle::findTwin(const YQContentDetailModel& record, Found found) {
  api()->findPublishedRecords(
      YQPublishedRecordMatch::ofRecord(record),
      [found = std::move(found)](YQContentApi::RecordsLook look) {
        switch (look.state()) {
          // Two matches, newest first, hand back the newer id for deletion; one match is reported
          // as absent, meaning no twin.
          case YQContentApi::RecordsLook::State::Found:
            // One copy is the record itself.
            found(look.value().size() > 1 ? Look::found(look.value().front()) : Look::absent());
            return;
          case YQContentApi::RecordsLook::State::Absent:
            found(Look::absent());
            return;
          case YQContentApi::RecordsLook::State::Unknown:
            found(Look::unknown(look.why()));
            return;
        }
      });
}

void YQPublishSettle::deleteTwin(const std::string& contentId,
                                 std::function<void(bool deleted)> done) {
  api()->deleteWithId(contentId, std::move(done));
}
