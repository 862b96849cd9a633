#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/net/Error.h"

namespace platform {

// The end of one object-storage operation: its result, or the error it failed with.
template <class T>
struct ObjectStorageOutcome {
  std::optional<T> result;
  std::optional<Error> error;
  bool ok() const { return result.has_value(); }
};

// One operation of the object-storage client: waited for (blocking, never on the main thread,
// whose queue runs the pauses between attempts), or continued with a callback, and
// cancellable. It ends exactly once; a cancelled operation ends with kCancelled.
template <class T>
class ObjectStorageTask {
 public:
  using Outcome = ObjectStorageOutcome<T>;
  using Continuation = std::function<void(const Outcome&)>;

  // Blocks until the operation has ended.
  Outcome wait() {
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [&] { return outcome_.has_value(); });
    return *outcome_;
  }
  // Runs on the thread that ends the operation (the client's transfer thread), or at once when
  // it has ended already.
  void then(Continuation continuation) {
    std::unique_lock lock(mutex_);
    if (!outcome_) {
      continuations_.push_back(std::move(continuation));
      return;
    }
    const Outcome outcome = *outcome_;
    lock.unlock();
    continuation(outcome);
  }
  void cancel() {
    std::function<void()> hook;
    {
      std::lock_guard lock(mutex_);
      if (cancelled_ || outcome_) return;
      cancelled_ = true;
      hook = cancelHook_;
    }
    if (hook) hook();
  }
  bool isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
  }
  bool isDone() const {
    std::lock_guard lock(mutex_);
    return outcome_.has_value();
  }

  // For the operation: what cancel() stops (called at once when already cancelled).
  void setCancelHook(std::function<void()> hook) {
    std::unique_lock lock(mutex_);
    cancelHook_ = hook;
    const bool now = cancelled_ && !outcome_;
    lock.unlock();
    if (now && hook) hook();
  }
  // Ends the operation; later calls are ignored.
  void finish(Outcome outcome) {
    std::vector<Continuation> continuations;
    {
      std::lock_guard lock(mutex_);
      if (outcome_) return;
      if (cancelled_) outcome = {std::nullopt, Error::net(Error::kCancelled, "cancelled")};
      outcome_ = outcome;
      continuations.swap(continuations_);
      cancelHook_ = nullptr;
    }
    ended_.notify_all();
    for (auto& continuation : continuations) continuation(outcome);
  }
  void fail(Error error) { finish({std::nullopt, std::move(error)}); }
  void succeed(T result) { finish({std::move(result), std::nullopt}); }

 private:
  mutable std::mutex mutex_;
  std::condition_variable ended_;
  std::optional<Outcome> outcome_;
  std::vector<Continuation> continuations_;
  std::function<void()> cancelHook_;
  bool cancelled_ = false;
};

template <class T>
using ObjectStorageTaskPtr = std::shared_ptr<ObjectStorageTask<T>>;

}  // namespace platform
