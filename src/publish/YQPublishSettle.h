#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "foundation/YQLookup.h"
#include "publish/YQUploadSteps.h"
#include "publish/YQUploadTask.h"

class YQContentApi;
class YQContentDetailModel;

// What a publish call did when its answer is not known, read from the signed-in user's own
// time line. A call may still reach the service until its life has passed (its time-out and a
// margin for what holds it on the way): its effect is read only after that, so that a call
// still on its way is not published again. After a repeated call the time line is read once
// more, and a second record of the post (the earlier call arriving late) is its twin.
//
// It decides what each look means for the task (found: published; not there: published again;
// cannot tell: tried later, nothing sent or deleted) and has the queue's step machine act on it.
// It keeps, for this run, which tasks have waited for their last call's life.
class YQPublishSettle {
 public:
  // The answer of a look at the time line: the record's content id, not there, or cannot tell.
  using Look = YQLookup<std::string>;
  using Found = std::function<void(Look)>;

  YQPublishSettle();
  ~YQPublishSettle();
  YQPublishSettle(const YQPublishSettle&) = delete;
  YQPublishSettle& operator=(const YQPublishSettle&) = delete;

  // A publish call of `task` goes out now. After a call whose effect the time line did not
  // show, it repeats that one: should both arrive, the later record is the twin.
  void callGoesOut(YQUploadTask& task);
  // A repeated call stored `contentId`: the earlier call may still arrive, and the time line is
  // read once more after this call's life.
  void storedByRepeat(YQUploadTask& task, const std::string& contentId);
  // How long the task's last call may still reach the service; nothing when it need not wait
  // (its life has passed, or a wait for it ran to its end in this run: the clocks then agree
  // that it has). A wait cut short (a sign-in restarts the task) is no wait: it is asked again.
  std::optional<double> waitForCall(const YQUploadTask& task);
  // The task's wait ran to its end, or it needs none before its next look (a twin was just
  // deleted).
  void waited(const std::string& fileName) { waited_.insert(fileName); }
  void forget(const std::string& fileName) { waited_.erase(fileName); }

  // A task whose publish call went out without a known answer: once the call's life has passed,
  // the user's time line is read; a record of the task ends it, and only where the time line
  // shows none is it published again.
  void settleSent(YQUploadSteps& steps, const YQUploadTaskPtr& task);
  // A publish call stored `contentId`. After a repeated call the task is checked once more for
  // a twin that the earlier call stored late, which is deleted so that one record stays.
  void storedAs(YQUploadSteps& steps, const YQUploadTaskPtr& task, const std::string& contentId);
  void checkForTwin(YQUploadSteps& steps, const YQUploadTaskPtr& task);

 private:
  // The last publish call may still reach the service: the task waits, set aside, once a run;
  // false when it need not.
  bool waitForCallLife(YQUploadSteps& steps, const YQUploadTaskPtr& task);
  void deleteTwinOf(YQUploadSteps& steps, const YQUploadTaskPtr& task,
                    const std::string& contentId);
  // Looks for `record` on the time line: the newest record that is it.
  void findRecord(const YQContentDetailModel& record, Found found);
  // Looks for a twin of `record`: while the time line shows the record more than once, the
  // newest, so that the first stays (both calls may have been stored, in either order of their
  // arrival).
  void findTwin(const YQContentDetailModel& record, Found found);
  // Deletes a twin with the user's own delete call; `done` gets whether it went.
  void deleteTwin(const std::string& contentId, std::function<void(bool deleted)> done);
  // A fresh one for each call.
  std::shared_ptr<YQContentApi>& api();

  std::shared_ptr<YQContentApi> api_;
  // Tasks whose wait for their last call's life ran to its end in this run.
  std::set<std::string> waited_;
};
