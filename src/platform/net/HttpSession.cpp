#include "platform/net/HttpSession.h"

#include "platform/base/MainQueue.h"

namespace platform {

std::shared_ptr<HttpSession> HttpSession::make(SessionConfiguration configuration,
                                               std::shared_ptr<SessionDelegate> delegate) {
  return std::shared_ptr<HttpSession>(
      new HttpSession(std::move(configuration), std::move(delegate)));
}

std::shared_ptr<HttpSession> HttpSession::shared() {
  static const std::shared_ptr<HttpSession> session = make();
  return session;
}

HttpSession::HttpSession(SessionConfiguration configuration,
                         std::shared_ptr<SessionDelegate> delegate)
    : configuration_(std::move(configuration)), delegate_(std::move(delegate)) {
  if (configuration_.callbackQueue == SessionConfiguration::CallbackQueue::Own) {
    ownQueue_ = std::make_shared<SerialQueue>("platform.net." +
                                              configuration_.identifier.value_or("session"));
  }
}

HttpSession::~HttpSession() = default;

std::shared_ptr<SessionDelegate> HttpSession::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_;
}

void HttpSession::deliver(std::function<void()> job) {
  switch (configuration_.callbackQueue) {
    case SessionConfiguration::CallbackQueue::Main:
      MainQueue::shared().async(std::move(job));
      break;
    case SessionConfiguration::CallbackQueue::Own:
      ownQueue_->async(std::move(job));
      break;
    case SessionConfiguration::CallbackQueue::Shared:
      CurlEngine::shared().callbackQueue().async(std::move(job));
      break;
  }
}

unsigned long HttpSession::nextIdentifier() {
  std::lock_guard lock(mutex_);
  return ++lastIdentifier_;
}

bool HttpSession::adopt(const HttpTaskPtr& task) {
  std::lock_guard lock(mutex_);
  if (invalidated_) return false;
  tasks_[task->taskIdentifier()] = task;
  return true;
}

HttpTaskPtr HttpSession::dataTask(HttpRequest request, DataCompletion completion) {
  auto task = std::make_shared<HttpTask>(shared_from_this(), nextIdentifier(), HttpTask::Kind::Data,
                                         std::move(request), std::move(completion));
  return adopt(task) ? task : nullptr;
}

std::vector<HttpTaskPtr> HttpSession::allTasks() const {
  std::vector<HttpTaskPtr> tasks;
  std::lock_guard lock(mutex_);
  for (const auto& [identifier, weak] : tasks_) {
    if (auto task = weak.lock()) tasks.push_back(task);
  }
  return tasks;
}

void HttpSession::taskEnded(unsigned long identifier) {
  {
    std::lock_guard lock(mutex_);
    tasks_.erase(identifier);
  }
  releaseDelegateIfIdle();
}

void HttpSession::releaseDelegateIfIdle() {
  std::shared_ptr<SessionDelegate> released;
  std::lock_guard lock(mutex_);
  std::erase_if(tasks_, [](const auto& item) { return item.second.expired(); });
  if (invalidated_ && tasks_.empty()) released.swap(delegate_);
}

void HttpSession::invalidateAndCancel() {
  {
    std::lock_guard lock(mutex_);
    invalidated_ = true;
  }
  for (const auto& task : allTasks()) task->cancel();
  releaseDelegateIfIdle();
}

void HttpSession::finishTasksAndInvalidate() {
  {
    std::lock_guard lock(mutex_);
    invalidated_ = true;
  }
  releaseDelegateIfIdle();
}

}  // namespace platform
