#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "publish/YQUploadTask.h"

class YQAliyunViewModel;
class YQContentApi;
class YQPixelImage;
class YQUploadTaskExport;
namespace platform {
class Window;
class Label;
}  // namespace platform

// The process-wide queue of recorded videos waiting to be uploaded and published: one task at
// a time, its upload state stored in the signed-in user's table ("YQUploadManager" + user id,
// row key the file's name) after the initiation and after every part, so that an interrupted
// upload goes on after a restart. While the reading circle is shown, a black strip over the
// status bar shows the upload's percentage; the strip exists only while a task is current.
//
// A video record is stored at the press of "发表", before its export: a task found unexported
// (the program ended meanwhile) is exported and its cover uploaded by the queue itself.
//
// The files of every user's stored tasks are registered as in use with the temporary files
// from the moment the queue is made (at launch) until their task ends, so that clearing the
// cache, whoever is signed in, never takes them away. A task whose file is gone all the same
// keeps its row and is reported, not dropped. Sign-out stops the upload and keeps every task,
// row and file, for that user's next sign-in; so does a publish call the service refuses for
// want of a token.
//
// A task whose publish call is on its way is settled by that call's answer alone: a sign-in
// meanwhile does not publish it again. (Should the program end before the answer, the next
// launch publishes it again with the same stored video, which the service recognises.)
//
// Everything runs on the main thread but the upload's reports of its initiation and of each
// stored part, which update the current task and rewrite its row on the upload thread; both
// sides touch a task's upload fields only under the task lock.
class YQUploadManager : public std::enable_shared_from_this<YQUploadManager> {
 public:
  static constexpr double kStatusHeight = 20;
  static constexpr double kSlideDuration = 0.7;
  static constexpr const char* kNewContentNotification = "com.syw.addNewContentSuccessNotification";
  // Set while the last audio recording waits to be published; a published audio record clears
  // it, and the compose menu offers that recording again only while it is set.
  static constexpr const char* kAudioNotPublishedKey = "syw.audiodidPuslishfailed";

  static YQUploadManager& manager();
  // Drops the instance (cancelling its upload and taking its strip away); the next manager()
  // makes a fresh one over the home of the moment.
  static void resetForTesting();
  // The table of one user's tasks.
  static std::string tableName(const std::string& userId);

  // Stores a video record at the press, before its export, under the signed-in user: the
  // recorded video is kept beside the task's file (linked, or copied) and the cover written
  // there. False when there is no user or the files cannot be kept.
  bool keepTaskBeforeExport(const YQUploadTaskPtr& task, const std::filesystem::path& recorded,
                            const std::shared_ptr<YQPixelImage>& cover);
  // The press ended without a record (the export or the cover failed): the row and the kept
  // files go.
  void dropTaskBeforeExport(const YQUploadTaskPtr& task);
  // Appends the task, stores its row (rewriting the one kept at the press) and starts the
  // queue.
  void addUploadTask(const YQUploadTaskPtr& task);
  // Starts the next task when none is current.
  void startUploadTask();
  // Reads the signed-in user's table unless the queue already has, so that the videos of its
  // tasks are registered as in use; starts nothing.
  void loadStoredTasks();
  // Starts the queue, then slides the strip in when a task is current.
  void showTaskHud();
  // Slides the strip out.
  void hideTaskHud();
  // The user signed out: the upload stops and the queue waits for the next sign-in, which
  // loads that user's table again; the tasks keep their rows and files.
  void userDidSignOut();

  const std::optional<std::string>& userId() const { return userId_; }
  // Copies taken under the task lock.
  std::vector<YQUploadTaskPtr> uploadTasks();
  YQUploadTaskPtr currentTask();
  std::int64_t currentTaskProgress() const { return currentTaskProgress_; }
  const std::shared_ptr<YQAliyunViewModel>& aliyunModel() const { return aliyunModel_; }
  // The strip and its text while a task is current (made when first shown), else nothing.
  const std::shared_ptr<platform::Window>& window() const { return window_; }
  const std::shared_ptr<platform::Label>& tipLabel() const { return tipLabel_; }

  YQUploadManager();
  ~YQUploadManager();
  YQUploadManager(const YQUploadManager&) = delete;
  YQUploadManager& operator=(const YQUploadManager&) = delete;

 private:
  void startTask();
  // The first task that may start now: not publishing, not reported missing.
  YQUploadTaskPtr nextTask() const;
  // Exports a task stored before its export, then goes on with its upload.
  void exportTask(const YQUploadTaskPtr& task);
  void uploadTask(const YQUploadTaskPtr& task);
  // The task's file is gone: told once, its row stays, the queue goes on.
  void reportMissing(const YQUploadTaskPtr& task);
  void loadTasksIfNeeded();
  // Registers the files of every user's stored tasks.
  void holdStoredFiles();
  void makeStrip();
  void dropStrip();
  void startUpload(const YQUploadTaskPtr& task, const std::shared_ptr<YQAliyunViewModel>& model);
  // Publishes a task whose upload has completed (its record names the stored object).
  void publish(const YQUploadTaskPtr& task);
  // Takes the current task out of the queue and deletes its row; the queue goes on.
  void endTask(const YQUploadTaskPtr& task, const std::optional<std::string>& table);
  void userDidChange();
  // Stops the upload and forgets the queue in memory until a user signs in again.
  void waitForSignIn();
  void renewTipText();
  void stopUpload();
  // The registration of a task's files with the temporary files, once per task.
  void holdFile(const YQUploadTaskPtr& task);
  void releaseFile(const YQUploadTaskPtr& task);
  std::optional<std::string> currentTable() const;

  std::optional<std::string> userId_;
  bool loaded_ = false;
  // Signed out, or publishing was refused for want of a token: the next sign-in, the same
  // user's included, reads the table again and starts.
  bool awaitingSignIn_ = false;
  std::vector<YQUploadTaskPtr> uploadTasks_;
  YQUploadTaskPtr currentTask_;
  std::atomic<std::int64_t> currentTaskProgress_{0};
  // The latest percentage the upload reported, kept on the transfer thread: the part report
  // that follows stores it with the part.
  std::atomic<std::int64_t> reportedProgress_{0};
  std::shared_ptr<YQAliyunViewModel> aliyunModel_;
  std::shared_ptr<YQUploadTaskExport> export_;
  // By file name: tasks kept at a press whose composer is still exporting them (the queue
  // leaves them alone), tasks whose publish call is on its way, tasks whose file is gone.
  std::set<std::string> beforeExport_;
  std::set<std::string> publishing_;
  std::set<std::string> missing_;
  std::shared_ptr<YQContentApi> contentApi_;
  std::shared_ptr<platform::Window> window_;
  std::shared_ptr<platform::Label> tipLabel_;
  // The files registered as in use, by the task's file name.
  std::map<std::string, std::vector<std::filesystem::path>> heldFiles_;
  // Guards the upload fields of every task (the upload thread writes the current one's).
  std::shared_ptr<std::mutex> taskMutex_ = std::make_shared<std::mutex>();
};
