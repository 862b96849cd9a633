/*
 * Creates tasks for one configuration and delegate, tracks them by identifier and hands their
 * events to the configured callback queue. A task is numbered, adopted into the table and leaves
 * it when its end is reported back; a session with an identifier also keeps resume points in a
 * journal meanwhile. One mutex guards the delegate, the table, the counter and the ending flags,
 * and a process-wide lock guards the set of live identifiers. Ending a session sets a flag that
 * refuses new tasks, then frees its identifier for a successor.
 */
#include "platform/net/HttpSession.h"

#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>

#include "platform/base/MainQueue.h"
#include "platform/net/SessionJournal.h"

namespace platform {

namespace {

// Background sessions alive in this process, by identifier.
std::mutex registryMutex;
// Callers hold registryMutex for as long as they use the set.
std::set<std::string>& liveIdentifiers() {
  static std::set<std::string> identifiers;
  return identifiers;
}

}  // namespace

std::shared_ptr<HttpSession> HttpSession::make(SessionConfiguration configuration,
                                               std::shared_ptr<SessionDelegate> delegate) {
  if (configuration.identifier) {
    std::lock_guard lock(registryMutex);
    // The identifier is claimed before the session is built, so two threads racing here cannot
    // both open its journal.
    if (!liveIdentifiers().insert(*configuration.identifier).second) {
      throw std::logic_error("a background session \"" + *configuration.identifier +
                             "\" exists already");
    }
  }
  auto session =
      std::shared_ptr<HttpSession>(new HttpSession(std::move(configuration), std::move(delegate)));
  // This cannot move into the constructor: shared_from_this works only once a shared_ptr owns the
  // session.
  if (session->journal_) session->reportLeftOvers();
  return session;
}

std::shared_ptr<HttpSession> HttpSession::shared() {
  static const std::shared_ptr<HttpSession> session = make();
  return session;
}

HttpSession::HttpSession(SessionConfiguration configuration,
                         std::shared_ptr<SessionDelegate> delegate)
    : configuration_(std::move(configuration)),
      delegate_(std::move(delegate)),
      registered_(configuration_.identifier.has_value()) {
  if (configuration_.callbackQueue == SessionConfiguration::CallbackQueue::Own) {
    ownQueue_ = std::make_shared<SerialQueue>("platform.net." +
                                              configuration_.identifier.value_or("session"));
  }
  if (configuration_.identifier) {
    journal_ = std::make_unique<SessionJournal>(*configuration_.identifier);
    lastIdentifier_ = journal_->lastIdentifier();
  }
}

// The last reference may go inside one of the own queue's jobs; the queue then ends its thread
// by itself.
HttpSession::~HttpSession() { releaseIdentifier(); }

void HttpSession::releaseIdentifier() {
  if (!configuration_.identifier) return;
  std::lock_guard lock(registryMutex);
  // The flag makes a second release harmless. If this session was invalidated and a successor took
  // the identifier, this one's destructor must not erase the successor's claim.
  if (registered_) liveIdentifiers().erase(*configuration_.identifier);
  registered_ = false;
}

std::shared_ptr<SessionDelegate> HttpSession::delegate() const {
  // The copy keeps the delegate alive for the caller even if another thread lets it go meanwhile.
  std::lock_guard lock(mutex_);
  return delegate_;
}

CurlEngine::Limit HttpSession::engineLimit() const {
  return {this, configuration_.httpMaximumConnectionsPerHost};
}

void HttpSession::deliver(std::function<void()> job) {
  {
    // The lock ends before the job is handed on, because an in-place job runs right here and may
    // call delegate() or taskEnded(), which take the same mutex.
    std::lock_guard lock(mutex_);
    // The job is dropped with all it captured, so a task's end does not reach taskEnded() and its
    // journal entry stays.
    if (abandoned_) return;
  }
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
    case SessionConfiguration::CallbackQueue::InPlace:
      job();
      break;
  }
}

unsigned long HttpSession::nextIdentifier() {
  std::lock_guard lock(mutex_);
  ++lastIdentifier_;
  // The journal learns the number before any task bears it. A number whose task is then refused is
  // skipped, not reused.
  if (journal_) journal_->setLastIdentifier(lastIdentifier_);
  return lastIdentifier_;
}

template <class Task>
std::shared_ptr<Task> HttpSession::adopt(std::shared_ptr<Task> task) {
  std::lock_guard lock(mutex_);
  if (invalidated_ || abandoned_) return nullptr;
  // The table holds weak references: a task owns its session, so a strong one here would form a
  // cycle.
  tasks_[task->taskIdentifier()] = task;
  return task;
}

HttpTaskPtr HttpSession::dataTask(HttpRequest request, DataCompletion completion) {
  return adopt(std::make_shared<HttpTask>(shared_from_this(), nextIdentifier(),
                                          HttpTask::Kind::Data, std::move(request),
                                          std::move(completion)));
}

HttpTaskPtr HttpSession::uploadTask(HttpRequest request, const MultipartForm& form,
                                    DataCompletion completion) {
  // Must come before the request is moved into the task.
  form.applyTo(request);
  return adopt(std::make_shared<HttpTask>(shared_from_this(), nextIdentifier(),
                                          HttpTask::Kind::Upload, std::move(request),
                                          std::move(completion)));
}

DownloadTaskPtr HttpSession::downloadTask(HttpRequest request, DownloadCompletion completion) {
  return adopt(std::make_shared<DownloadTask>(shared_from_this(), nextIdentifier(),
                                              std::move(request), std::move(completion)));
}

DownloadTaskPtr HttpSession::downloadTaskWithResumeData(const std::string& resumeData,
                                                        DownloadCompletion completion) {
  auto point = DownloadTask::ResumePoint::parse(resumeData);
  if (!point) return nullptr;
  // Copied out first, because the point itself is moved into the task below.
  HttpRequest request = point->request;
  return adopt(std::make_shared<DownloadTask>(shared_from_this(), nextIdentifier(),
                                              std::move(request), std::move(completion),
                                              std::move(point)));
}

std::vector<HttpTaskPtr> HttpSession::allTasks() const {
  std::vector<HttpTaskPtr> tasks;
  std::lock_guard lock(mutex_);
  for (const auto& [identifier, weak] : tasks_) {
    // Tasks that their owners have already dropped are skipped.
    if (auto task = weak.lock()) tasks.push_back(task);
  }
  return tasks;
}

void HttpSession::recordDownload(const DownloadTask& task) {
  if (!journal_) return;
  if (auto point = task.resumePoint()) journal_->record(task.taskIdentifier(), *point);
}

void HttpSession::taskEnded(unsigned long identifier) {
  {
    // Scoped, since releaseDelegateIfIdle() locks the same mutex again.
    std::lock_guard lock(mutex_);
    tasks_.erase(identifier);
  }
  if (journal_) journal_->erase(identifier);
  releaseDelegateIfIdle();
}

void HttpSession::releaseDelegateIfIdle() {
  // Declared before the lock, so it is destroyed after the unlock and a delegate's destructor may
  // call into the session.
  std::shared_ptr<SessionDelegate> released;
  std::lock_guard lock(mutex_);
  // A task dropped without being started reports no end; its dead entry would otherwise hold the
  // delegate forever.
  std::erase_if(tasks_, [](const auto& item) { return item.second.expired(); });
  if (invalidated_ && tasks_.empty()) released.swap(delegate_);
}

void HttpSession::invalidateAndCancel() {
  {
    std::lock_guard lock(mutex_);
    invalidated_ = true;
  }
  // With the flag set, no task can join after this snapshot. Cancelling happens outside the lock
  // because an end delivered in place comes back through taskEnded().
  for (const auto& task : allTasks()) task->cancel();
  releaseDelegateIfIdle();
  releaseIdentifier();
}

void HttpSession::finishTasksAndInvalidate() {
  {
    std::lock_guard lock(mutex_);
    invalidated_ = true;
  }
  // Lets the delegate go now if no task is left; otherwise the end of the last one does it.
  releaseDelegateIfIdle();
  releaseIdentifier();
}

void HttpSession::abandonForRestart() {
  // These strong references keep the tasks alive for the wait below.
  auto tasks = allTasks();
  std::shared_ptr<SessionDelegate> released;
  {
    std::lock_guard lock(mutex_);
    if (abandoned_) return;
    abandoned_ = true;
    // Jobs already queued then find no delegate to call.
    released.swap(delegate_);
  }
  for (const auto& task : tasks) {
    auto download = std::dynamic_pointer_cast<DownloadTask>(task);
    // Comes before cancel(), which can end the task at once.
    if (download && journal_ && journal_->contains(task->taskIdentifier())) {
      download->keepFileForLater();
    }
    task->cancel();
  }
  // The transfers leave the engine on its thread; their files must be closed before another
  // session takes them over.
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The five seconds are shared by all tasks, not granted to each.
  for (const auto& task : tasks) {
    while (task->state() != HttpTask::State::Completed &&
           std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // An event already under way finishes its bookkeeping (the journal) before the next
  // session may read it.
  if (ownQueue_ && !ownQueue_->isCurrent()) ownQueue_->sync([] {});
  // Comes last, so that no successor opens the journal while this session may still write to it.
  releaseIdentifier();
}

void HttpSession::reportLeftOvers() {
  auto leftOvers = journal_->downloads();
  // Without left-overs the delegate gets no finish event either.
  if (leftOvers.empty()) return;
  for (auto& [identifier, point] : leftOvers) {
    std::error_code ec;
    // The resume position is the file's size on disk, not the journal's count: with 4096 bytes
    // there, bytes becomes 4096. An unreadable file gives 0.
    auto size = std::filesystem::file_size(point.file, ec);
    point.bytes = ec ? 0 : static_cast<std::int64_t>(size);
    HttpRequest request = point.request;
    // Keeps the identifier from the earlier process instead of drawing a new one.
    auto task = adopt(std::make_shared<DownloadTask>(
        shared_from_this(), identifier, std::move(request), DownloadCompletion(), point));
    if (task) task->cancelByProducingResumeData({});
  }
  // The job owns the session, so it survives until the call even if the caller drops it at once.
  deliver([self = shared_from_this()] {
    if (auto delegate = self->delegate()) delegate->didFinishEventsForBackgroundSession(*self);
  });
}

}  // namespace platform
