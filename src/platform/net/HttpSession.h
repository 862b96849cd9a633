#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/SerialQueue.h"
#include "platform/net/CurlEngine.h"
#include "platform/net/DownloadTask.h"
#include "platform/net/HttpTask.h"
#include "platform/net/MultipartForm.h"
#include "platform/net/SessionConfiguration.h"
#include "platform/net/SessionDelegate.h"

namespace platform {

class SessionJournal;

// Makes and tracks tasks that share a configuration and a delegate. Tasks keep their session
// alive while they run; the session keeps its delegate until it is invalidated. At most
// httpMaximumConnectionsPerHost of a session's transfers run at once per host (suspended
// downloads do not count); the others wait in the order they were resumed.
//
// A background session (a configuration with an identifier) exists once per identifier in a
// process. On a phone its transfers go on after the application ends and their events reach
// the next session made under the same identifier. A Linux process cannot outlive itself, so
// here the end of the process ends its transfers as a user's force-quit does on the phone: the
// next session under the identifier reports each download that had started and not ended
// through didCompleteWithError with kCancelled, carrying resume data when bytes had arrived,
// then calls didFinishEventsForBackgroundSession. Task identifiers go on from where the
// earlier process left them, so identifiers that were stored stay unambiguous.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  using DataCompletion = HttpTask::DataCompletion;
  using DownloadCompletion = DownloadTask::DownloadCompletion;

  // Throws std::logic_error for a second background session with the same identifier while
  // the first is neither invalidated nor abandoned.
  static std::shared_ptr<HttpSession> make(
      SessionConfiguration configuration = SessionConfiguration::defaultConfiguration(),
      std::shared_ptr<SessionDelegate> delegate = nullptr);
  // The process's default session, without a delegate.
  static std::shared_ptr<HttpSession> shared();

  ~HttpSession();
  HttpSession(const HttpSession&) = delete;
  HttpSession& operator=(const HttpSession&) = delete;

  const SessionConfiguration& configuration() const { return configuration_; }
  std::shared_ptr<SessionDelegate> delegate() const;

  // Suspended tasks; without a completion their events go to the delegate. Empty once the
  // session is invalidated.
  HttpTaskPtr dataTask(HttpRequest request, DataCompletion completion = {});
  // A data task whose body is the form (its "Content-Type" carries the form's boundary).
  HttpTaskPtr uploadTask(HttpRequest request, const MultipartForm& form,
                         DataCompletion completion = {});
  DownloadTaskPtr downloadTask(HttpRequest request, DownloadCompletion completion = {});
  // Empty when the data cannot be read.
  DownloadTaskPtr downloadTaskWithResumeData(const std::string& resumeData,
                                             DownloadCompletion completion = {});

  // The tasks that have not ended.
  std::vector<HttpTaskPtr> allTasks() const;
  // Cancels every task; their ends are still delivered, then the delegate is let go.
  void invalidateAndCancel();
  // Lets running tasks finish, then lets the delegate go; no new tasks.
  void finishTasksAndInvalidate();
  // What the end of the process does to a background session: its transfers stop, nothing
  // more is delivered, started downloads stay in the journal for the next session.
  void abandonForRestart();

  // For tasks.
  void deliver(std::function<void()> job);
  CurlEngine::Limit engineLimit() const;
  void taskEnded(unsigned long identifier);
  void recordDownload(const DownloadTask& task);

 private:
  HttpSession(SessionConfiguration configuration, std::shared_ptr<SessionDelegate> delegate);
  template <class Task>
  std::shared_ptr<Task> adopt(std::shared_ptr<Task> task);
  unsigned long nextIdentifier();
  void releaseDelegateIfIdle();
  // A background session reports the downloads an earlier process left unfinished.
  void reportLeftOvers();
  void releaseIdentifier();

  const SessionConfiguration configuration_;
  std::shared_ptr<SerialQueue> ownQueue_;
  std::unique_ptr<SessionJournal> journal_;
  mutable std::mutex mutex_;
  std::shared_ptr<SessionDelegate> delegate_;
  std::map<unsigned long, std::weak_ptr<HttpTask>> tasks_;
  unsigned long lastIdentifier_ = 0;
  bool invalidated_ = false;
  bool abandoned_ = false;
  bool registered_ = false;  // guarded by the registry's lock
};

using HttpSessionPtr = std::shared_ptr<HttpSession>;

}  // namespace platform
