#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/YQDBManager.h"
#include "platform/base/Timer.h"
#include "platform/net/Error.h"
#include "publish/YQRefusedPost.h"
#include "publish/YQUploadFiles.h"
#include "publish/YQUploadPress.h"
#include "publish/YQUploadSteps.h"
#include "publish/YQUploadStrip.h"
#include "publish/YQUploadTask.h"
#include "service/YQOutbox.h"

class YQAliyunViewModel;
class YQPixelImage;
namespace platform {
class Window;
class Label;
}  // namespace platform

// The process-wide queue of recorded videos waiting to be uploaded and published: one task at
// a time, stored in the signed-in user's table ("YQUploadManager" + user id, row key the
// file's name). A task has one stage, stored in its row and moved forward one step at a time
// (see YQUploadTask::Stage): each step is written before what it makes unnecessary is removed,
// so that a program ending anywhere finds every task at a step it can go on from. While the
// reading circle is shown, a black strip over the status bar shows the upload's percentage;
// the strip exists only while a task is current.
//
// The queue is the step machine: it owns the tasks, their order and their rows, and moves each
// task on (YQUploadSteps). What a task needs before its parts go up is decided beside it, by the
// press (YQUploadPress); its publish call is a record sent through its account's outbox
// (YQOutbox), which owns that call until it is settled.
//
// A video record is stored at the press of "发表", before any call: while that press runs the
// queue leaves the task to it; a task found at an earlier step (the program ended meanwhile)
// asks for its credentials, and off Wi-Fi for the user's choice, is exported and has its
// cover uploaded by the queue itself.
//
// The files of every user's stored tasks are registered as in use with the temporary files
// from the moment the queue is made (at launch) until their task ends, so that clearing the
// cache, whoever is signed in, never takes them away; kept files that no row names are swept
// then. A task whose file is gone all the same is told once a run and may be dropped by the
// user. A task that ends with parts stored (dropped, or its upload failed) has that upload
// aborted at the storage before its row goes. Sign-out stops the upload and keeps every task, row
// and file, for that user's next sign-in; so does a publish call the service refuses for want of a
// token.
//
// Every answer of every call the queue makes goes through one rule (platform::CallOutcome):
// done goes on; refused ends the post, whose recording is saved to the photo library with a
// message saying so; not now keeps the task and sets it aside, tried again after a pause that
// grows with each try (and at the next sign-in or start) while the next task goes on; unknown
// asks the other side what happened before anything is sent again (the storage for the object
// of an upload whose completion may have acted, the outbox for a publish call). A post ends only
// published and found, removed by its user, or refused.
//
// A task is written as publish sent before its call goes to the outbox of its own account (a
// record whose video object key tells it from any other post), which owns the call from then
// on: its look on the time line, its one repeat after the call's life and the delete of a late
// twin, across sign-ins and restarts, without the task. A call without a known answer sets the
// task aside; at a later try (and at every sign-in or start) a task found at publish sent is
// never published blindly: the outbox joins the call's unsettled row, or looks first, and the
// task ends once the record is found or stored.
//
// Everything runs on the main thread but the upload's reports of its initiation and of each
// stored part, which update the current task and rewrite its row on the upload thread; both
// sides touch a task's upload fields only under the task lock.
class YQUploadManager : public std::enable_shared_from_this<YQUploadManager>,
                        private YQUploadSteps {
 public:
  static constexpr const char* kNewContentNotification = "com.syw.addNewContentSuccessNotification";
  // Set while the last audio recording waits to be published; a published audio record clears
  // it, and the compose menu offers that recording again only while it is set.
  static constexpr const char* kAudioNotPublishedKey = "syw.audiodidPuslishfailed";
  // A task whose video is gone could not be dropped now (its row cannot be read or changed, the
  // database held by another program): it stays, and the next start asks again.
  static constexpr const char* kNotDroppedMessage = "暂时无法删除这条记录，下次启动时将再次询问";
  // A publish call without an answer (or not sent): the video is published later.
  static constexpr const char* kPublishLaterMessage = "网络异常，视频稍后会再次发表";

  static YQUploadManager& manager();
  // Drops the instance (cancelling its upload and taking its strip away); the next manager()
  // makes a fresh one over the home of the moment.
  static void resetForTesting();
  // The table of one user's tasks.
  static std::string tableName(const std::string& userId);
  // Tests: runs off the main queue after each put-off read of the stored tasks, before what it
  // read reaches the main queue (a press may be placed there). Empty: none.
  static void setAfterStoredReadForTesting(std::function<void()> hook);

  // Stores a video record at the press, before any call, under the account signed in at the
  // press (the task's owner): the recorded video is kept beside the task's file (linked, or
  // copied) and the row written first; then the cover, when given, is written there (see
  // keepCover). False when there is no user or the recording or its row cannot be kept: nothing
  // is kept then.
  bool keepTaskAtPress(const YQUploadTaskPtr& task, const std::filesystem::path& recorded,
                       const std::shared_ptr<YQPixelImage>& cover = nullptr);
  // Writes the cover of a task kept at the press; false when it cannot be written (the export
  // makes one from the recording then).
  bool keepCover(const YQUploadTaskPtr& task, const std::shared_ptr<YQPixelImage>& cover);
  // The press got the credentials and the user's agreement to upload: the export is next.
  // False when the row could not be moved on.
  bool taskCleared(const YQUploadTaskPtr& task);
  // The press ended without a record (refused credentials, "取消", a failed export or cover):
  // the row and the kept files go.
  void dropTaskAtPress(const YQUploadTaskPtr& task);
  // Appends an exported task whose cover is up, stores it (rewriting the row kept at the
  // press) and starts the queue. False when its row could not be written: nothing is removed
  // and the task stays the press's.
  bool addUploadTask(const YQUploadTaskPtr& task);
  // Starts the next task when none is current.
  void startUploadTask();
  // Reads the signed-in user's table unless the queue already has, so that the videos of its
  // tasks are registered as in use; starts nothing.
  void loadStoredTasks();
  // Starts the queue, then slides the strip in when a task is current.
  void showTaskHud();
  // Slides the strip out.
  void hideTaskHud();
  // The program is ending in order: the upload stops and nothing new starts (the time left is
  // short, and every task is stored at the step it reached); tasks handed over are still
  // stored.
  void applicationWillTerminate();
  // The user signed out: the upload stops and the queue waits for the next sign-in, which
  // loads that user's table again; the tasks keep their rows and files.
  void userDidSignOut();

  const std::optional<std::string>& userId() const { return userId_; }
  // Copies taken under the task lock.
  std::vector<YQUploadTaskPtr> uploadTasks();
  YQUploadTaskPtr currentTask();
  std::int64_t currentTaskProgress() const { return currentTaskProgress_; }
  const std::shared_ptr<YQAliyunViewModel>& aliyunModel() const { return press_.storageClient(); }
  // The strip and its text while a task is current (made when first shown), else nothing.
  const std::shared_ptr<platform::Window>& window() const { return strip_.window(); }
  const std::shared_ptr<platform::Label>& tipLabel() const { return strip_.tipLabel(); }

  YQUploadManager();
  ~YQUploadManager();
  YQUploadManager(const YQUploadManager&) = delete;
  YQUploadManager& operator=(const YQUploadManager&) = delete;

 private:
  // The step machine's moves (see YQUploadSteps), which the press acts through.
  std::weak_ptr<YQUploadSteps> weakSteps() override;
  std::shared_ptr<std::mutex> taskMutex() const override;
  std::optional<std::string> tableOf(const YQUploadTask& task) const override;
  bool isCurrent(const YQUploadTaskPtr& task) const override;
  bool advance(const YQUploadTaskPtr& task, Stage stage) override;
  void setAside(const YQUploadTaskPtr& task) override;
  void postpone(const YQUploadTaskPtr& task) override;
  void callOnItsWay(const std::string& fileName, bool onItsWay) override;
  void reportMissing(const YQUploadTaskPtr& task) override;
  // The post was refused for what it is: stored so, then its recording is saved to the photo
  // library, the user told, and it ends.
  void refuse(const YQUploadTaskPtr& task, const std::string& refusal) override;
  void showProgress(std::int64_t percent) override;
  // The upload ended without its object: sorted by the outcome rule.
  void uploadFailed(const YQUploadTaskPtr& task, const platform::Error& error) override;
  void uploadCompleted(const YQUploadTaskPtr& task, const std::string& objectKey) override;
  // Starts the next task when none is current.
  void startTask();
  // Publishes a task whose upload has completed (its record names the stored object) through
  // its account's outbox: written as publish sent first.
  void publish(const YQUploadTaskPtr& task);
  // A task found at publish sent (or at checking): the outbox settles its call, looking first.
  void confirmPublish(const YQUploadTaskPtr& task);
  // The outbox of the task's account while it is signed in, else nothing.
  std::shared_ptr<YQOutbox> outboxOf(const YQUploadTask& task) const;
  nlohmann::json publishFields(const YQUploadTask& task) const;
  // What the queue does with the outbox's answer (`pressed`: this call was the publish itself,
  // told to the user when it got no answer).
  YQOutbox::Reply outboxReply(const YQUploadTaskPtr& task, bool pressed);
  // The record is stored: told, and the task ends.
  void published(const YQUploadTaskPtr& task);
  // Tells the user and the screens that the record is stored.
  void announce(const YQUploadTask& task);
  // Takes the task out of the queue and ends its row (see endRow), then gives its files back to
  // the temporary folder, which a clearing of the cache empties; the queue goes on.
  bool endTask(const YQUploadTaskPtr& task);
  // The same, then `afterEnd`. A row that cannot be ended stays, and so does the task, set aside:
  // it is ended again later in this run (and `afterEnd` runs then), whatever its row says.
  bool endTask(const YQUploadTaskPtr& task, std::function<void()> afterEnd);

  // The first task that may start now: not left to its press, not waiting for a call about
  // it, not set aside for this run.
  YQUploadTaskPtr nextTask() const;
  void retryAfterPause(const std::string& name,
                       std::function<void(YQUploadManager&, const std::string&)> retry);
  // The task's one retry timer (an earlier one is let go), holding the manager weakly.
  void startRetryTimer(const std::string& name, double seconds,
                       std::function<void(YQUploadManager&)> fired);
  // A task told gone earlier goes on from what it has again, or is told once more.
  void resumeFoundTask(const YQUploadTaskPtr& task);
  // "删除" of a task whose video is gone: its row ends, or the user is told it stays.
  void dropGoneTask(const std::string& fileName, const std::optional<std::string>& table);
  // The row of an ended task goes; while the storage holds an unfinished upload of it, the row
  // is stored as dropped first and goes once that upload is aborted.
  // False when the row could not be ended (it stays as it was).
  bool endRow(const YQUploadTaskPtr& task);
  // Aborts a dropped task's upload at the storage beside the queue, then deletes its row; the
  // row stays while the abort cannot be done now (tried again later, and at the next start).
  void abortUpload(const YQUploadTaskPtr& task);
  void loadTasksIfNeeded();
  // The queue of the signed-in user's table as read: nothing when it could not be read (it is
  // read again later).
  void loadTasksFrom(const YQDBManager::Rows& rows);
  // The stored tasks (every user's files, or the signed-in user's table) could not be read:
  // they are read again after a pause, off the main queue (the read may wait on a busy file),
  // and the queue goes on then.
  void readStoredLater();
  void readStoredOffMainQueue();
  // The upload's end is unknown (its completion may have acted): the storage is asked for the
  // object; whole, it is uploaded; else the upload goes on later, or starts again when the
  // storage no longer knows it (`uploadEnded`).
  void askStorage(const YQUploadTaskPtr& task, bool uploadEnded);
  // The storage no longer knows the upload a task was continuing: the row goes back to
  // exported, and the whole video is uploaded again under a new upload.
  void uploadAgain(const YQUploadTaskPtr& task);
  void saveRefusedRecording(const YQUploadTaskPtr& task);
  void refusedRecordingSaved(const YQUploadTaskPtr& task, YQRefusedPost::Saved saved);
  void endRefusedTask(const YQUploadTaskPtr& task);
  void userDidChange();
  // Stops the upload and forgets the queue in memory until a user signs in again.
  void waitForSignIn();
  // A sign-out or a sign-in: answers of the outbox asked before it are heard no more.
  void forgetOutboxAnswers();
  void stopUpload();
  std::optional<std::string> currentTable() const;

  std::optional<std::string> userId_;
  bool loaded_ = false;
  // Every user's stored files were read whole and registered (and the unnamed swept).
  bool storedHeld_ = false;
  platform::TimerPtr storedReadTimer_;
  // Signed out, or publishing was refused for want of a token: the next sign-in, the same
  // user's included, reads the table again and starts.
  bool awaitingSignIn_ = false;
  bool terminating_ = false;
  std::vector<YQUploadTaskPtr> uploadTasks_;
  YQUploadTaskPtr currentTask_;
  std::atomic<std::int64_t> currentTaskProgress_{0};
  // By file name, in memory only (none of them outlives the run): tasks with a call about them
  // on its way (their answer settles them), tasks set aside until the next sign-in or start.
  std::set<std::string> callsOnTheirWay_;
  std::set<std::string> setAside_;
  // Tasks ended whose rows could not be ended yet, by file name, and what follows their end.
  std::map<std::string, std::function<void()>> unended_;
  // The pause before each postponed task's next try in this run, and its timer.
  std::map<std::string, double> pauses_;
  std::map<std::string, platform::TimerPtr> retryTimers_;
  // The aborts of dropped tasks' uploads under way, by file name.
  std::map<std::string, std::shared_ptr<YQAliyunViewModel>> aborts_;
  // Tasks whose publish call the outbox holds for them, by file name, and the session (counted
  // at each sign-out and sign-in) whose answers the queue still hears.
  std::set<std::string> withTheOutbox_;
  int session_ = 0;
  YQUploadStrip strip_;
  YQUploadFiles files_;
  // Guards the upload fields of every task (the upload thread writes the current one's).
  std::shared_ptr<std::mutex> taskMutex_ = std::make_shared<std::mutex>();
  // Made after the files it holds the press's tasks with.
  YQUploadPress press_{*this, files_};
};
