#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/SerialQueue.h"
#include "platform/net/CurlEngine.h"
#include "platform/net/HttpTask.h"
#include "platform/net/SessionConfiguration.h"
#include "platform/net/SessionDelegate.h"

namespace platform {

// Makes and tracks tasks that share a configuration and a delegate. Tasks keep their session
// alive while they run; the session keeps its delegate until it is invalidated.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  using DataCompletion = HttpTask::DataCompletion;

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

  // A suspended task for the request; without a completion its events go to the delegate.
  // Empty once the session is invalidated.
  HttpTaskPtr dataTask(HttpRequest request, DataCompletion completion = {});

  // The tasks that have not ended.
  std::vector<HttpTaskPtr> allTasks() const;
  // Cancels every task; their ends are still delivered, then the delegate is let go.
  void invalidateAndCancel();
  // Lets running tasks finish, then lets the delegate go; no new tasks.
  void finishTasksAndInvalidate();

  // For tasks: run `job` on this session's callback queue.
  void deliver(std::function<void()> job);
  CurlEngine::Limit engineLimit() const {
    return {this, configuration_.httpMaximumConnectionsPerHost};
  }
  void taskEnded(unsigned long identifier);

 private:
  HttpSession(SessionConfiguration configuration, std::shared_ptr<SessionDelegate> delegate);
  // Registers a task made by the caller (false once invalidated).
  bool adopt(const HttpTaskPtr& task);
  unsigned long nextIdentifier();
  void releaseDelegateIfIdle();

  const SessionConfiguration configuration_;
  std::shared_ptr<SerialQueue> ownQueue_;
  mutable std::mutex mutex_;
  std::shared_ptr<SessionDelegate> delegate_;
  std::map<unsigned long, std::weak_ptr<HttpTask>> tasks_;
  unsigned long lastIdentifier_ = 0;
  bool invalidated_ = false;
};

using HttpSessionPtr = std::shared_ptr<HttpSession>;

}  // namespace platform
